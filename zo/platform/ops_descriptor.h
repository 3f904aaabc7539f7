#pragma once
// Owns a descriptor opened through FileOps and closes it through the same
// FileOps on every path out.

#include "zo/platform/durable_file_ops.h"

namespace zo::platform::detail {

class OpsDescriptor {
 public:
  OpsDescriptor(FileOps& ops, int fd) : ops_(ops), fd_(fd) {}
  ~OpsDescriptor() { Close(); }
  OpsDescriptor(const OpsDescriptor&) = delete;
  OpsDescriptor& operator=(const OpsDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // 0, or the errno of a failed close; closing twice is harmless.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 ? ops_.Close(fd) : 0;
  }

 private:
  FileOps& ops_;
  int fd_;
};

}  // namespace zo::platform::detail
