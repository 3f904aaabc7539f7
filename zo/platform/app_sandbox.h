#pragma once
// Whether the process runs confined to an application sandbox, where files
// may only be created in granted folders and the program's own container.

namespace zo::platform {

// Always false on this platform: programs are not sandboxed, so staging
// files lie beside their destinations and backups beside their files.
bool AppSandboxActive();

}  // namespace zo::platform
