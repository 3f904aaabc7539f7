#include "zo/ui/gpu_write_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace zo::ui {
namespace {

using namespace zo::platform;

// A writer queue whose work stays in flight until the test opens its gate, and
// a reader queue.
struct GpuWriteSyncTest : ::testing::Test {
  std::shared_ptr<SoftGpuDevice> device = SoftGpuDevice::Create();
  std::shared_ptr<SoftGpuCommandQueue> writerQueue = device->NewCommandQueue();
  std::shared_ptr<SoftGpuCommandQueue> readerQueue = device->NewCommandQueue();
  std::shared_ptr<SoftGpuSharedEvent> gate = device->NewSharedEvent();

  ~GpuWriteSyncTest() override { gate->SetSignaledValue(1); }

  std::shared_ptr<SoftGpuTexture> NewTexture() {
    SoftGpuTextureDescriptor d;
    d.width = 2;
    d.height = 2;
    return device->NewTexture(d);
  }
  // A writer held back by the gate.
  std::shared_ptr<SoftGpuCommandBuffer> GatedWriter() {
    auto writer = writerQueue->NewCommandBuffer();
    writer->EncodeWaitForEvent(gate, 1);
    return writer;
  }
  // Forgets every record this test left behind.
  void TearDown() override {
    gate->SetSignaledValue(1);
    for (void* texture : touched) NoteMetalGpuWrite(texture, nullptr);
  }
  std::vector<void*> touched;
};

TEST_F(GpuWriteSyncTest, PublishRefusesMissingArgumentsAndRecordsNothing) {
  auto texture = NewTexture();
  auto writer = GatedWriter();
  const size_t before = GpuWriteRecordCount();
  EXPECT_FALSE(PublishMetalGpuWrite(texture->Handle(), nullptr, nullptr));
  EXPECT_FALSE(PublishMetalGpuWrite(nullptr, writer->Handle(), nullptr));
  device->Faults().failEvents = 1;
  EXPECT_FALSE(PublishMetalGpuWrite(texture->Handle(), writer->Handle(), nullptr));
  EXPECT_EQ(GpuWriteRecordCount(), before);
}

TEST_F(GpuWriteSyncTest, ReadersWaitOnTheGpuAndKeepTheOwnerAlive) {
  auto texture = NewTexture();
  touched.push_back(texture->Handle());
  auto owner = std::make_shared<int>(7);
  std::weak_ptr<int> watch = owner;
  auto writer = GatedWriter();
  ASSERT_TRUE(PublishMetalGpuWrite(texture->Handle(), writer->Handle(), owner));
  writer->Commit();
  owner.reset();  // only the record's weak reference remains...

  auto reader = readerQueue->NewCommandBuffer();
  auto keep = std::make_shared<int>(1);  // ...so the caller hands its own
  std::weak_ptr<int> keepWatch = keep;
  EncodeMetalGpuRead(texture->Handle(), reader->Handle(), keep);
  keep.reset();
  reader->Commit();
  // The reader is held on the GPU by the writer's event.
  EXPECT_NE(reader->Status(), SoftGpuCommandBufferStatus::kCompleted);
  EXPECT_FALSE(keepWatch.expired());
  gate->SetSignaledValue(1);
  reader->WaitUntilCompleted();
  EXPECT_EQ(reader->Status(), SoftGpuCommandBufferStatus::kCompleted);
  // The writer signalled before the reader went on; it may still be finishing.
  writer->WaitUntilCompleted();
  EXPECT_EQ(writer->Status(), SoftGpuCommandBufferStatus::kCompleted);
  EXPECT_TRUE(keepWatch.expired());  // released once the reader completed
  EXPECT_TRUE(watch.expired());
}

TEST_F(GpuWriteSyncTest, TheRecordsOwnerIsKeptWhenTheCallerHasNone) {
  auto texture = NewTexture();
  touched.push_back(texture->Handle());
  auto owner = std::make_shared<int>(7);
  std::weak_ptr<int> watch = owner;
  auto writer = GatedWriter();
  ASSERT_TRUE(PublishMetalGpuWrite(texture->Handle(), writer->Handle(), owner));
  writer->Commit();
  auto reader = readerQueue->NewCommandBuffer();
  EncodeMetalGpuRead(texture->Handle(), reader->Handle(), nullptr);
  owner.reset();
  EXPECT_FALSE(watch.expired());  // the reader holds it now
  reader->Commit();
  gate->SetSignaledValue(1);
  reader->WaitUntilCompleted();
  EXPECT_TRUE(watch.expired());
}

TEST_F(GpuWriteSyncTest, NotedWritesAreNotWaitedForOnTheGpu) {
  auto texture = NewTexture();
  touched.push_back(texture->Handle());
  auto writer = GatedWriter();
  NoteMetalGpuWrite(texture->Handle(), writer->Handle());
  writer->Commit();
  auto reader = readerQueue->NewCommandBuffer();
  EncodeMetalGpuRead(texture->Handle(), reader->Handle(), nullptr);
  reader->Commit();
  reader->WaitUntilCompleted();  // completes although the writer is still gated
  EXPECT_NE(writer->Status(), SoftGpuCommandBufferStatus::kCompleted);
}

TEST_F(GpuWriteSyncTest, AwaitBlocksUntilTheWriterCompleted) {
  auto texture = NewTexture();
  touched.push_back(texture->Handle());
  auto writer = GatedWriter();
  NoteMetalGpuWrite(texture->Handle(), writer->Handle());
  writer->Commit();
  std::atomic<int> seen{-1};
  std::thread cpuReader([&] {
    AwaitMetalGpuWrite(texture->Handle());
    seen = static_cast<int>(writer->Status());
  });
  gate->SetSignaledValue(1);
  cpuReader.join();
  EXPECT_EQ(seen.load(), static_cast<int>(SoftGpuCommandBufferStatus::kCompleted));

  // A null writer forgets the record: the next await returns at once.
  auto second = GatedWriter();
  gate = device->NewSharedEvent();
  NoteMetalGpuWrite(texture->Handle(), second->Handle());
  second->Commit();
  NoteMetalGpuWrite(texture->Handle(), nullptr);
  AwaitMetalGpuWrite(texture->Handle());
  AwaitMetalGpuWrite(nullptr);
}

TEST_F(GpuWriteSyncTest, FinishedRecordsWithoutOwnersArePurgedAtTheNextNote) {
  auto kept = NewTexture();
  auto purged = NewTexture();
  auto other = NewTexture();
  touched = {kept->Handle(), purged->Handle(), other->Handle()};
  NoteMetalGpuWrite(other->Handle(), nullptr);
  const size_t base = GpuWriteRecordCount();
  auto owner = std::make_shared<int>(1);
  auto a = writerQueue->NewCommandBuffer();
  ASSERT_TRUE(PublishMetalGpuWrite(kept->Handle(), a->Handle(), owner));
  auto b = writerQueue->NewCommandBuffer();
  auto gone = std::make_shared<int>(2);
  ASSERT_TRUE(PublishMetalGpuWrite(purged->Handle(), b->Handle(), gone));
  gone.reset();
  a->Commit();
  b->Commit();
  b->WaitUntilCompleted();
  EXPECT_EQ(GpuWriteRecordCount(), base + 2);
  NoteMetalGpuWrite(other->Handle(), writerQueue->NewCommandBuffer()->Handle());
  EXPECT_EQ(GpuWriteRecordCount(), base + 2);  // purged one, added one
  AwaitMetalGpuWrite(purged->Handle());        // no record: returns at once
}

TEST_F(GpuWriteSyncTest, AFailedWriterStillReleasesItsReaders) {
  auto texture = NewTexture();
  touched.push_back(texture->Handle());
  device->Faults().failExecutions = 1;
  auto writer = writerQueue->NewCommandBuffer();
  ASSERT_TRUE(PublishMetalGpuWrite(texture->Handle(), writer->Handle(), nullptr));
  writer->Commit();
  writer->WaitUntilCompleted();  // fails: the device refuses it
  auto reader = readerQueue->NewCommandBuffer();
  EncodeMetalGpuRead(texture->Handle(), reader->Handle(), nullptr);
  reader->Commit();
  reader->WaitUntilCompleted();
  EXPECT_EQ(writer->Status(), SoftGpuCommandBufferStatus::kError);
  EXPECT_EQ(reader->Status(), SoftGpuCommandBufferStatus::kCompleted);
}

TEST_F(GpuWriteSyncTest, ARecordNeverReachesANewTextureAtTheSameAddress) {
  auto texture = NewTexture();
  void* address = texture->Handle();
  auto writer = GatedWriter();
  ASSERT_TRUE(PublishMetalGpuWrite(address, writer->Handle(), std::make_shared<int>(0)));
  writer->Commit();
  texture.reset();
  std::vector<std::shared_ptr<SoftGpuTexture>> made;
  std::shared_ptr<SoftGpuTexture> reused;
  for (int i = 0; i < 64 && !reused; ++i) {
    made.push_back(NewTexture());
    if (made.back()->Handle() == address) reused = made.back();
  }
  touched.push_back(address);
  if (!reused) GTEST_SKIP() << "the allocator did not reuse the address";
  auto reader = readerQueue->NewCommandBuffer();
  EncodeMetalGpuRead(address, reader->Handle(), nullptr);
  reader->Commit();
  reader->WaitUntilCompleted();  // no wait for the old texture's writer
  EXPECT_NE(writer->Status(), SoftGpuCommandBufferStatus::kCompleted);
}

}  // namespace
}  // namespace zo::ui
