#pragma once

// The kind of a file the app has copied into its own storage, in assets.kind by member name.

#include "app/core/enum_names.h"

namespace brivane {

enum class AssetKind { pdf, image };

inline constexpr EnumNames<AssetKind, 2> assetKindNames{{{{AssetKind::pdf, "pdf"}, {AssetKind::image, "image"}}}};

} // namespace brivane
