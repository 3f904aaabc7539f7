#include "zo/platform/notices.h"

#include <utility>

namespace zo::platform {

void ShowNotice(void* ownerWindow, std::wstring title, std::wstring message, AlertKind kind) {
  AlertRequest request;
  request.title = std::move(title);
  request.message = std::move(message);
  request.buttonSet = AlertButtons::Ok;
  request.kind = kind;
  request.defaultButton = AlertDefault::First;
  ShowNativeAlert(ownerWindow, request);
}

}  // namespace zo::platform
