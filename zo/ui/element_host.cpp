// How an element reaches whatever hosts its tree: its native window first,
// else the nearest headless host at or above it.

#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/renderer.h"
#include "zo/ui/window.h"

namespace zo::ui {

HeadlessHost* Element::HostHeadlessHost() const {
  for (const Element* e = this; e != nullptr; e = e->parent) {
    if (e->headlessHost != nullptr) return e->headlessHost;
  }
  return nullptr;
}

Element::HostOwnerCheckpoint Element::CaptureHostOwner() const {
  HostOwnerCheckpoint checkpoint;
  if (hostWindow != nullptr) {
    checkpoint.window = hostWindow;
    checkpoint.root = hostWindow->HostedRoot();
    checkpoint.lifetime = hostWindow->LifeToken();
  } else if (HeadlessHost* host = HostHeadlessHost()) {
    checkpoint.headless = host;
    checkpoint.root = host->root;
    checkpoint.lifetime = host->lifetime;
  }
  return checkpoint;
}

bool Element::IsHostOwnerCurrent(const HostOwnerCheckpoint& checkpoint) const {
  // The host pointers are only followed while the host's token lives.
  if (checkpoint.lifetime.expired()) return false;
  if (checkpoint.window != nullptr) {
    return hostWindow == checkpoint.window && checkpoint.window->HostedRoot() == checkpoint.root;
  }
  if (checkpoint.headless != nullptr) {
    return HostHeadlessHost() == checkpoint.headless && checkpoint.headless->root == checkpoint.root;
  }
  return false;
}

bool Element::RequestHostRedraw() {
  if (hostWindow != nullptr) {
    hostWindow->RequestRedraw(nullptr);
    return true;
  }
  if (HeadlessHost* host = HostHeadlessHost()) {
    ++host->redrawRequests;
    return true;
  }
  return false;
}

bool Element::RequestHostBackdropRedraw() {
  if (hostWindow != nullptr) {
    hostWindow->RequestBackdropRedraw();
    return true;
  }
  return HostHeadlessHost() != nullptr;
}

bool Element::AnnounceToHost(const std::wstring& text) {
  if (text.empty()) return false;
  if (hostWindow != nullptr) {
    hostWindow->Announce(text);
    return true;
  }
  if (HeadlessHost* host = HostHeadlessHost()) {
    host->RecordAnnouncement(text);
    return true;
  }
  return false;
}

bool Element::SetHostMenuChecked(int command, bool checked) {
  if (hostWindow != nullptr) {
    hostWindow->SetMenuChecked(command, checked);
    return true;
  }
  if (HeadlessHost* host = HostHeadlessHost()) {
    host->RecordMenuChecked(command, checked);
    return true;
  }
  return false;
}

bool Element::SetHostMenuEnabled(int command, bool on) {
  if (hostWindow != nullptr) {
    hostWindow->SetMenuEnabled(command, on);
    return true;
  }
  if (HeadlessHost* host = HostHeadlessHost()) {
    host->RecordMenuEnabled(command, on);
    return true;
  }
  return false;
}

Renderer* Element::HostRenderer() const {
  if (hostWindow != nullptr) return hostWindow->GetRenderer();
  if (HeadlessHost* host = HostHeadlessHost()) return host->renderer.get();
  return nullptr;
}

}  // namespace zo::ui
