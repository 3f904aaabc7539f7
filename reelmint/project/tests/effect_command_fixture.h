#pragma once
// A small sequence for the effect, parameter and transition command tests,
// and the whole-project comparison they use for apply, undo and redo.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "reelmint/project/project_document_json.h"
#include "reelmint/project/tests/timeline_fixture.h"

namespace rmt::project::testing {

// The project as its document (which does not store the id counter).
inline std::string Document(const Project& project) { return ProjectJson(project).Write(); }

// The whole project: its document and its id counter.
struct ProjectState {
  std::string document;
  uint64_t counter = 0;

  bool operator==(const ProjectState&) const = default;
};

inline ProjectState WholeProject(const Project& project) { return {Document(project), project.IdCounter()}; }

// Where two documents first differ, for a readable failure.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t from = at > 80 ? at - 80 : 0;
  return "\n  expected ..." + a.substr(from, 160) + "\n  actual   ..." + b.substr(from, 160);
}

#define EXPECT_SAME_PROJECT(expected, actual)                                           \
  do {                                                                                  \
    const ::rmt::project::testing::ProjectState e_ = (expected), a_ = (actual);         \
    EXPECT_EQ(e_.counter, a_.counter);                                                  \
    EXPECT_TRUE(e_.document == a_.document)                                             \
        << ::rmt::project::testing::FirstDifference(e_.document, a_.document);          \
  } while (false)

// 25 fps; tracks V1 V2 A1 A2 (ids from CreateSequence and AppendTrack).
struct EffectRig {
  Project project;
  uint64_t seq = 0;
  History history;
  uint64_t now = 0;  // the history's clock, in milliseconds

  EffectRig() {
    seq = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
    command_detail::AppendTrack(project, Seq(), TrackKind::Video);
    command_detail::AppendTrack(project, Seq(), TrackKind::Audio);
    history.SetClock([this] { return now; });
  }
  Sequence& Seq() { return *project.FindSequence(seq); }
  Track& T(TrackKind kind, size_t i = 0) { return Seq().TracksOfKind(kind)[i]; }
  uint64_t TrackId(TrackKind kind, size_t i = 0) { return T(kind, i).Id(); }
  // Puts a clip on a track, registering its ids with the project.
  Clip& Put(TrackKind kind, size_t index, const Clip& clip) {
    project.RegisterId(clip.id);
    for (const Effect& e : clip.effects) project.RegisterId(e.id);
    EXPECT_TRUE(T(kind, index).Insert(clip));
    return *Seq().FindClip(clip.id);
  }
  const Clip& C(uint64_t id) { return *std::as_const(Seq()).FindClip(id); }
  void Lock(TrackKind kind, size_t i = 0) { T(kind, i).EnsureUnique().locked = true; }
  zo::PushOutcome Push(std::unique_ptr<zo::Command<Project>> command) {
    return history.Push(project, std::move(command));
  }
};

// Pushes `command` and checks the outcome. An applied command must undo to
// the project as before (the id counter stays where the command left it, so
// that its ids are never handed out again) and redo to the whole project as
// after, ids and counter included. Any other outcome must leave the whole
// project as it was, counter included.
inline void ExpectRoundTrip(EffectRig& rig, std::unique_ptr<zo::Command<Project>> command, zo::PushOutcome expected,
                            const std::string& name) {
  SCOPED_TRACE(name);
  const ProjectState before = WholeProject(rig.project);
  ASSERT_EQ(rig.Push(std::move(command)), expected);
  const ProjectState after = WholeProject(rig.project);
  if (expected != zo::PushOutcome::Applied) {
    EXPECT_SAME_PROJECT(before, after);
    return;
  }
  EXPECT_NE(after.document, before.document);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_SAME_PROJECT((ProjectState{before.document, after.counter}), WholeProject(rig.project));
  ASSERT_TRUE(rig.history.Redo(rig.project));
  EXPECT_SAME_PROJECT(after, WholeProject(rig.project));
}

}  // namespace rmt::project::testing
