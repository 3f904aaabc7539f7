// Every file-system call of the durable protocol is failed in turn, and the
// folder is judged afterwards: the destination holds either its complete old
// content or the complete new one, and nothing but the destination, its
// backup and the test's own source file is left.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "zo/platform/durable_file.h"
#include "zo/platform/tests/faulty_file_ops.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::platform {
namespace {

using testing::FaultyFileOps;
using testing::Op;
using testing::OpName;
using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

const std::string kOld = "old content, complete\n";
const std::string kNew = std::string(20000, 'n') + "new content, complete\n";

struct Scenario {
  const char* name;
  bool keeps_backup;                                // a successful run leaves the old content in doc.json.bak
  std::function<bool(const fs::path& folder)> run;  // true when it reports publication
};

fs::path Destination(const fs::path& folder) { return folder / "doc.json"; }

bool WriteNew(const fs::path& staging) {
  std::ofstream out(staging, std::ios::binary | std::ios::trunc);
  out << kNew;
  return static_cast<bool>(out.flush());
}

std::vector<Scenario> Scenarios() {
  return {
      {"CommitTextFile", true, [](const fs::path& f) { return CommitTextFile(Destination(f), kNew); }},
      {"CreateFileAtomically", false,
       [](const fs::path& f) {
         return CreateFileAtomicallyDetailed(Destination(f), WriteNew) == AtomicFileWriteResult::Ok;
       }},
      {"CopyFileAtomically", false,
       [](const fs::path& f) { return CopyFileAtomically(f / "source.bin", Destination(f)); }},
      {"RestoreFile", false, [](const fs::path& f) { return RestoreFile(f / "source.bin", Destination(f)); }},
      {"CommitFile", true,
       [](const fs::path& f) {
         WriteBytes(f / "doc.tmp-prepared.json", kNew);
         return CommitFile(f / "doc.tmp-prepared.json", Destination(f), f / "doc.json.bak");
       }},
  };
}

void Prepare(const fs::path& folder) {
  fs::create_directories(folder);
  WriteBytes(Destination(folder), kOld);
  fs::permissions(Destination(folder), fs::perms(0640));
  WriteBytes(folder / "source.bin", kNew);
}

// Judges the folder after one run; `context` names the fault for messages.
// A failed status read is the one fault that may change details of a
// successful publication: without the destination's status no backup is
// made, and the new file keeps only its owner's permission bits.
void Judge(const fs::path& folder, const Scenario& scenario, bool published, const std::string& context,
           bool status_failed = false) {
  const auto content = ReadBytes(Destination(folder));
  if (published) {
    EXPECT_EQ(content, kNew) << context;
    const unsigned mode = testing::Mode(Destination(folder));
    if (status_failed) {
      EXPECT_EQ(mode & 077u, mode == 0640u ? 040u : 0u) << context;
    } else {
      EXPECT_EQ(mode, 0640u) << context;
    }
    if (scenario.keeps_backup && !status_failed) {
      EXPECT_EQ(ReadBytes(folder / "doc.json.bak"), kOld) << context;
    }
  } else {
    EXPECT_EQ(content, kOld) << context;
  }
  for (const std::string& name : testing::Listing(folder)) {
    EXPECT_TRUE(name == "doc.json" || name == "doc.json.bak" || name == "source.bin")
        << context << ": left behind " << name;
  }
}

class DurableFileFaultSweep : public ::testing::TestWithParam<int> {};

TEST_P(DurableFileFaultSweep, EveryCallOfEveryStepFailsCleanly) {
  const Scenario scenario = Scenarios()[GetParam()];
  TestFolder test(/*in_memory=*/true);
  int runs = 0;
  // A clean run first, counting the calls that can fail.
  FaultyFileOps counter;
  const fs::path clean = test.work() / "clean";
  Prepare(clean);
  {
    ScopedFileOpsOverride use(counter);
    ASSERT_TRUE(scenario.run(clean)) << scenario.name;
  }
  Judge(clean, scenario, true, std::string(scenario.name) + " without faults");

  for (int o = 0; o < static_cast<int>(Op::kCount); ++o) {
    const Op op = static_cast<Op>(o);
    for (int call = 1; call <= counter.calls(op); ++call) {
      for (bool sticky : {false, true}) {
        const std::string context = std::string(scenario.name) + ", " + OpName(op) + " call " +
                                    std::to_string(call) + (sticky ? " and later" : "");
        const fs::path folder = test.work() / std::to_string(++runs);
        Prepare(folder);
        FaultyFileOps faulty;
        faulty.FailAt(op, call, op == Op::Rename ? EXDEV : EIO, sticky);
        bool published;
        {
          ScopedFileOpsOverride use(faulty);
          published = scenario.run(folder);
        }
        ASSERT_GT(faulty.faults(), 0) << context;
        Judge(folder, scenario, published, context, op == Op::Status);
      }
    }
  }
  EXPECT_GT(runs, 20);
}

INSTANTIATE_TEST_SUITE_P(AllOperations, DurableFileFaultSweep, ::testing::Range(0, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return Scenarios()[info.param].name;
                         });

// The outcomes callers see for the main failures of the guarded write.
TEST(DurableFileFaults, GuardedWriteReportsTheFailedStep) {
  struct Case {
    Op op;
    int call;
    bool sticky;
    LockOutcome lock;
    AtomicFileWriteResult expected;
  } cases[] = {
      {Op::Status, 1, false, LockOutcome::Busy, AtomicFileWriteResult::DestinationUnavailable},
      {Op::CreateExclusive, 1, false, LockOutcome::Busy, AtomicFileWriteResult::WriteFailed},
      {Op::TryPublishLock, 1, false, LockOutcome::Busy, AtomicFileWriteResult::DestinationBusy},
      {Op::TryPublishLock, 1, false, LockOutcome::Failed, AtomicFileWriteResult::Ok},
      {Op::SyncFile, 1, false, LockOutcome::Busy, AtomicFileWriteResult::ReplaceFailed},
      {Op::OpenForRead, 1, true, LockOutcome::Busy, AtomicFileWriteResult::ReplaceFailed},
      {Op::Rename, 1, true, LockOutcome::Busy, AtomicFileWriteResult::ReplaceFailed},
      {Op::Rename, 1, false, LockOutcome::Busy, AtomicFileWriteResult::Ok},  // copied across instead
      {Op::SyncFolder, 1, true, LockOutcome::Busy,
       AtomicFileWriteResult::Ok},  // after the rename: too late to undo
  };
  TestFolder test;
  int n = 0;
  for (const Case& c : cases) {
    const fs::path folder = test.work() / std::to_string(++n);
    Prepare(folder);
    FaultyFileOps faulty;
    faulty.FailAt(c.op, c.call, c.op == Op::Rename ? EXDEV : EIO, c.sticky);
    faulty.lock_fault = c.lock;
    AtomicFileWriteResult result;
    {
      ScopedFileOpsOverride use(faulty);
      result = CreateFileAtomicallyDetailed(Destination(folder), WriteNew);
    }
    EXPECT_EQ(result, c.expected) << OpName(c.op) << " case " << n;
    Judge(folder, Scenarios()[1], result == AtomicFileWriteResult::Ok, OpName(c.op));
  }
}

TEST(DurableFileFaults, CommitTextFileReportsEachFailedStep) {
  struct Case {
    Op op;
    int call;
    bool sticky;
    bool expected;
  } cases[] = {
      {Op::CreateExclusive, 1, false, false},  // the staging file
      {Op::Write, 1, false, false},            // disk full halfway through
      {Op::Close, 1, false, false},            // a late write error reported by close
      {Op::SyncFile, 1, false, false},         // flush of the staging file
      {Op::CopyData, 1, false, false},         // the backup copy
      {Op::CreateExclusive, 2, false, false},  // the backup file
      {Op::Rename, 1, true, false},            // no way to publish
      {Op::Read, 1, false, true},              // comparison unreadable: published anyway
  };
  TestFolder test;
  int n = 0;
  for (const Case& c : cases) {
    const fs::path folder = test.work() / std::to_string(++n);
    Prepare(folder);
    FaultyFileOps faulty;
    faulty.FailAt(c.op, c.call, c.op == Op::Write ? ENOSPC : EIO, c.sticky);
    bool result;
    {
      ScopedFileOpsOverride use(faulty);
      result = CommitTextFile(Destination(folder), kNew);
    }
    EXPECT_EQ(result, c.expected) << OpName(c.op) << " call " << c.call;
    Judge(folder, Scenarios()[0], result, OpName(c.op));
  }
}

// A source that cannot be read must not cost the copy it was to replace: a
// commit whose destination cannot be read keeps the previous backup.
TEST(DurableFileFaults, UnreadableSourceKeepsTheExistingCopy) {
  TestFolder test;
  const fs::path folder = test.work();
  Prepare(folder);
  WriteBytes(folder / "copy", "earlier copy");
  WriteBytes(folder / "doc.json.bak", "previous backup");
  FaultyFileOps faulty;
  ScopedFileOpsOverride use(faulty);
  faulty.unreadable = folder / "source.bin";
  EXPECT_FALSE(CopyFileDurable(folder / "source.bin", folder / "copy"));
  EXPECT_EQ(ReadBytes(folder / "copy"), "earlier copy");

  faulty.unreadable = Destination(folder);
  EXPECT_FALSE(CommitTextFile(Destination(folder), kNew));
  EXPECT_EQ(ReadBytes(Destination(folder)), kOld);
  EXPECT_EQ(ReadBytes(folder / "doc.json.bak"), "previous backup");
}

TEST(DurableFileFaults, WriterThatFailsMidwayLeavesTheOldFile) {
  TestFolder test;
  const fs::path folder = test.work();
  Prepare(folder);
  const auto half_then = [](bool throws) {
    return [throws](const fs::path& staging) -> bool {
      std::ofstream out(staging, std::ios::binary | std::ios::trunc);
      out << kNew.substr(0, kNew.size() / 2);
      out.flush();
      if (throws) throw std::runtime_error("encoder gave up");
      return false;
    };
  };
  EXPECT_EQ(CreateFileAtomicallyDetailed(Destination(folder), half_then(false)),
            AtomicFileWriteResult::WriteFailed);
  Judge(folder, Scenarios()[1], false, "writer returned false");
  EXPECT_EQ(CreateFileAtomicallyDetailed(Destination(folder), half_then(true)),
            AtomicFileWriteResult::WriteFailed);
  Judge(folder, Scenarios()[1], false, "writer threw");
}

}  // namespace
}  // namespace zo::platform
