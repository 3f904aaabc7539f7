#pragma once
// The process-wide GPU write registry. It remembers, per texture, the latest
// command buffer that writes it, an event that command buffer signals when it
// is done, and a weak reference to an owner whose lifetime covers the texture's
// backing resources. Writers publish (or note) their writes; GPU readers encode
// a wait on the event before sampling and keep the owner alive until they have
// completed; CPU readers block until the writer has completed.
//
// GPU objects travel as untyped handles of the software device. A record is
// bound to the texture object it was made for: a different texture created
// later at the same address never sees it.
//
// Thread affinity: any thread. The registry's mutex is held only for map work;
// encoding and waiting happen outside it.

#include <memory>

namespace zo::ui {

/// Call after the writer encoded its writes and before it commits: encodes a
/// signal of value 1 of a new event on `commandBuffer` and records {command
/// buffer, event, weak owner} for `texture`. False, recording nothing, for a
/// null texture or command buffer or when no event can be had; false when the
/// signal cannot be encoded any more (the buffer is committed or an encoder is
/// open), in which case only the command buffer is noted.
bool PublishMetalGpuWrite(void* texture, void* commandBuffer, const std::shared_ptr<void>& owner);

/// Purges finished records whose owner is gone, then records `commandBuffer`
/// (without event or owner) as the writer of `texture`, or forgets the texture
/// for a null command buffer. Nothing for a null texture.
void NoteMetalGpuWrite(void* texture, void* commandBuffer);

/// Makes `reader` wait on the GPU for the texture's recorded write (when it has
/// an event) and keeps an owner (the caller's, else the record's) alive until
/// the reader has completed. Must be called before `reader` is committed.
void EncodeMetalGpuRead(void* texture, void* reader, std::shared_ptr<void> owner);

/// Blocks until the texture's recorded writer has completed (or failed).
void AwaitMetalGpuWrite(void* texture);

/// The owner of the texture's recorded write when the record has an event and
/// the owner is still alive, so that a GPU reader can chain behind the write;
/// null otherwise (then AwaitMetalGpuWrite is the way to wait).
std::shared_ptr<void> PendingMetalGpuWriteOwner(void* texture);

/// Records currently held; for tests and diagnostics.
size_t GpuWriteRecordCount();

}  // namespace zo::ui
