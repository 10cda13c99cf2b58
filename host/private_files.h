#pragma once

// The student's files are theirs alone. New files are private through the process's umask
// (set first thing in main); what older versions left readable by others is tightened here.

#include <QString>

#include <stop_token>

namespace brivane {

// Makes `folder` and everything below it private to the user: folders 0700, files 0600 at
// most (an owner's bit that was off stays off). Links are neither followed nor changed. Once
// `stop` is requested the walk ends at the next entry and leaves the rest as it is.
void tightenPrivateTree(const QString& folder, std::stop_token stop = {});

} // namespace brivane
