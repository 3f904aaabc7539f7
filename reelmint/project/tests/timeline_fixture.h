#pragma once
// Builders and a structural dump shared by the timeline command tests.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "reelmint/project/edit_bases.h"
#include "reelmint/project/project.h"
#include "reelmint/project/tests/project_fixture.h"
#include "zo/core/command_stack.h"

namespace rmt::project::testing {

// Everything an edit may change in a sequence, as text: two dumps are equal
// exactly when the tracks, clips, transitions and marks are.
inline std::string DumpSequence(const Sequence& sequence) {
  std::ostringstream out;
  const Sequence::Data& d = sequence.Fields();
  out << "marks " << d.inPoint << ' ' << d.outPoint << " active " << d.activeTracks.video << ' '
      << d.activeTracks.audio << ' ' << d.activeTracks.transcript << '\n';
  for (const Track* track : sequence.AllTracks()) {
    const Track::Data& f = track->Fields();
    out << "track " << f.id << ' ' << static_cast<int>(f.kind) << ' ' << f.locked << f.syncLocked << f.targeted
        << '\n';
    for (size_t k = 0; k < track->ClipCount(); ++k) {
      const Clip& c = track->ClipAtPosition(k);
      out << "  clip " << c.id << " k" << static_cast<int>(c.kind) << " @" << c.timelineStart << '+'
          << c.timelineDuration << " src " << c.sourceIn << '-' << c.sourceOut << " link " << c.linkGroupId
          << " group " << c.groupId << " fades " << c.fadeIn << ',' << c.fadeOut << ',' << c.fadeInOffset << ','
          << c.fadeOutBeyond << " fx";
      for (const Effect& e : c.effects) out << ' ' << e.id;
      out << '\n';
    }
    for (const Transition& t : track->Transitions()) {
      out << "  transition " << t.id << " cut " << t.cutPoint << " dur " << t.duration << ' '
          << t.outgoingClipId << '>' << t.incomingClipId << '\n';
    }
  }
  return out.str();
}

inline Clip MakeFxClip(uint64_t id, ClipKind kind, long long start, long long duration, uint64_t link,
                       uint64_t effectId) {
  Clip c = MakeClip(id, kind, 0, start, duration);
  c.linkGroupId = link;
  if (effectId != 0) {
    Effect e;
    e.id = effectId;
    e.type = EffectType{kind == ClipKind::Audio ? 42 : 1};
    c.effects.push_back(e);
  }
  return c;
}

using History = zo::CommandStack<Project>;

}  // namespace rmt::project::testing
