#pragma once

// The notice an adult student accepts once before the first online AI request: what is sent,
// through which server, to which provider. The stored answer names the provider, so a change of
// provider asks again. Other age bands pass without a notice (the features themselves send
// nothing for them).
//
//   if (!co_await confirmCloudAiNotice(screen, scope)) co_return;

#include <QCoro/QCoroTask>

class QWidget;

namespace brivane {

class ProviderContainer;

inline constexpr char kCloudNoticeAcceptedKey[] = "ai.cloud_notice_accepted";

// The dialog alone: true only for its accepting button. Its privacy link opens the privacy page
// and leaves the dialog open.
QCoro::Task<bool> showCloudAiNoticeDialog(QWidget* screen, ProviderContainer* scope);

// True when the caller may send a cloud request.
QCoro::Task<bool> confirmCloudAiNotice(QWidget* screen, ProviderContainer* scope);

} // namespace brivane
