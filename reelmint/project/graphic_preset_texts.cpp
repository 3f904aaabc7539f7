#include "reelmint/project/graphic_preset_texts.h"

#include <string_view>

namespace rmt::project {
namespace {

struct Intent {
  std::string_view presetId;
  std::wstring_view description;
};

// The presets whose builders leave the description to the catalogue, in
// build order.
constexpr Intent kIntents[] = {
    {"caption-pop", L"A compact lower third that pops a short name or reaction into view."},
    {"caption-hook", L"An attention-first lower third for a short hook with a supporting line."},
    {"kinetic-stack", L"A three-line kinetic headline for short statements with a strong rhythmic entrance."},
    {"editorial-quote", L"An editorial quotation card for a pull quote, attribution, and optional footage."},
    {"cadence-headline", L"A word-choreographed editorial headline for a kicker and one emphasized word."},
    {"pulse-line", L"A character-choreographed title line for a short rhythmic statement."},
    {"word-bounce", L"A playful headline that brings words in with a staggered bounce."},
    {"type-on", L"A clean type-on title for messages that should reveal one character at a time."},
    {"skew-slam", L"A sharp angled headline for an emphatic statement or beat change."},
    {"split-stack", L"A divided two-part headline for contrasting or paired ideas."},
    {"jelly-wave", L"A soft elastic headline for playful copy with a rolling entrance."},
    {"letter-drop", L"A character-led title whose letters drop into a composed final line."},
    {"scatter-snap", L"A headline that gathers scattered characters into a precise lockup."},
    {"flip-words", L"A word-by-word flipping title for a short sequence of ideas."},
    {"zoom-punch", L"A bold headline that punches one emphasized word toward the viewer."},
    {"rise-chorus", L"A layered headline whose words rise together into a broad statement."},
    {"glitch-kick", L"A digital headline for abrupt copy changes with a controlled glitch accent."},
    {"track-snap", L"A tightly tracked title that snaps its characters into a finished line."},
    {"pixel-alert", L"A pixel-styled callout for a compact message and optional detail."},
    {"orbit-label", L"A compact centered label for a subject framed by an animated orbit."},
    {"tally-card", L"A numeric fact card for presenting one figure with a caption and note."},
    {"terminal-stamp", L"A terminal-styled status badge for codes, states, and technical callouts."},
    {"splash-sploosh", L"A colorful splash card for a playful announcement or short reaction."},
    {"gooby-hop", L"A rounded cartoon title that hops into place for lighthearted copy."},
    {"pudding-drop", L"A soft cartoon headline that lands with a weighted, elastic drop."},
    {"comic-burst", L"A comic-book burst for a loud word, reaction, or impact caption."},
    {"bubble-pop", L"A bubbly callout for friendly copy that appears with a quick pop."},
    {"wobble-pal", L"A friendly characterful title with a loose wobbling entrance."},
    {"squash-caption", L"A compact cartoon caption that squashes and settles around short copy."},
    {"doodle-burst", L"A hand-drawn burst for an informal note, reaction, or idea."},
    {"sticker-stack", L"A layered sticker card for a bold headline and a small supporting line."},
    {"hud-raster", L"A heads-up display label for technical readouts and monitored subjects."},
    {"circuit-pulse", L"A circuit-inspired callout for technology topics and signal activity."},
    {"gyro-spin", L"A rotating instrument-style label for tracking, navigation, or telemetry."},
    {"iron-stamp", L"A heavy stamped title for forceful names, claims, or chapter beats."},
    {"brick-smash", L"A fractured impact title for a hard cut, challenge, or collision."},
    {"riot-line", L"A rough high-energy headline for urgent statements and confrontational copy."},
    {"ribbon-sweep", L"A sweeping ribbon title for a polished name, topic, or section change."},
    {"tide-line", L"A smooth horizontal title whose copy arrives with a flowing wave."},
    {"barrel-roll", L"A rolling headline for energetic transitions and playful emphasis."},
    {"helix-twist", L"A twisting title for dimensional motion around a short phrase."},
    {"marquee-flash", L"A bright moving marquee for an announcement, event, or featured name."},
    {"silk-title", L"An elegant centered title for refined names, collections, and chapter cards."},
    {"oval-monogram", L"An oval monogram lockup for initials, brands, or formal identifiers."},
    {"quiet-quote", L"A restrained quotation card for reflective copy and attribution."},
    {"studio-slate", L"A production-style slate for segment names, guests, and episode details."},
    {"presenter-band", L"A broadcast presenter band for a speaker name and supporting role."},
    {"target-ledger", L"A tactical ledger for a target name, status, and measured facts."},
    {"mission-strip", L"A compact mission strip for an objective, location, or operation label."},
    {"range-marker", L"A targeting callout for a distance, coordinate, or tracked subject."},
    {"carbon-copy", L"A duplicated typewritten note for documentary facts and archival context."},
    {"margin-note", L"A typewritten side note for a source comment, date, or observation."},
    {"redaction-note", L"A redacted document card for withheld names, classified facts, or case notes."},
    {"boot-log", L"A terminal boot log for staged status lines and system startup copy."},
    {"status-shell", L"A terminal status shell for a current state, code, and supporting message."},
    {"story-stack", L"A vertical story card for a headline, supporting line, and mobile-first layout."},
    {"side-rail", L"A vertical side rail for persistent subject or chapter identification."},
    {"tall-tally", L"A tall numeric card for one prominent count and a compact explanation."},
    {"halo-index", L"A circular index label for ranked items, steps, or tracked subjects."},
    {"theater-line", L"A theater-marquee line for a featured title, act, or event name."},
    {"lightbox-chase", L"A lightbox announcement with chasing accents for featured copy."},
    {"billboard-letterboard", L"A letterboard-style billboard for a large public-facing headline."},
    {"rain-title", L"A rain-streaked title for atmospheric names and dramatic chapter cards."},
    {"window-note", L"A note framed against a rainy window for reflective copy or location context."},
    {"neon-downpour", L"A neon rain title for nightlife, city, and high-contrast dramatic copy."},
    {"archive-card", L"An archival record card for dates, source labels, and documentary facts."},
    {"chapter-ledger", L"A documentary chapter ledger for a section title and contextual details."},
};

}  // namespace

std::wstring PackageIntent(const GraphicDefinition& definition) {
  for (const Intent& intent : kIntents) {
    if (intent.presetId == definition.presetId) return std::wstring(intent.description);
  }
  return {};
}

std::wstring ParameterDetail(const GraphicDefinition& definition, const GraphicParameterDefinition& parameter) {
  const std::string& id = parameter.id;
  if (id == "accent-word" || id == "wave-word" || id == "pulse-word" || id == "emphasis") {
    return L"Chooses the word that receives the authored emphasis treatment.";
  }
  if (id == "accent") {
    bool emphasis = false;
    bool other = false;
    for (const GraphicParameterBinding& binding : definition.bindings) {
      if (binding.parameterId != "accent") continue;
      (binding.property == "text.emphasis-color" ? emphasis : other) = true;
    }
    if (emphasis && other) return L"Sets the emphasized text and the package's accent furniture.";
    if (emphasis) return L"Sets the emphasized text color.";
    return L"Sets the package's accent color.";
  }
  if (id == "typewriter") return L"Types the line one character at a time, with the caret following the typed prefix.";
  if (id == "type-duration") return L"How long the line takes to type, in seconds.";
  if (id == "sound") return L"The click or hit that plays as the line types. None is silent.";
  if (id == "text-align") return L"Aligns the typed characters inside the line's box.";
  if (id == "text-v-align") return L"Aligns the line vertically inside its box.";
  if (id == "margin") return L"Inset from the frame edges used when placing the line.";
  if (id == "padding") return L"Inset inside the line's box around the typed characters.";
  if (id == "align") return L"Places the line's box left, center, or right inside the margins.";
  if (id == "v-align") return L"Places the line's box top, middle, or bottom inside the margins.";

  const std::wstring& label = parameter.label;
  switch (parameter.type) {
    case GraphicParameterType::Text:
      return L"Sets the text shown for " + label + L".";
    case GraphicParameterType::Number:
      return L"Controls " + label + L" across the authored range.";
    case GraphicParameterType::Color:
      return L"Sets the color used for " + label + L".";
    case GraphicParameterType::Toggle:
      return L"Shows or hides the elements controlled by " + label + L".";
    case GraphicParameterType::Choice:
      return L"Selects the authored " + label + L" treatment.";
    case GraphicParameterType::Point:
      return L"Positions the elements controlled by " + label + L".";
    case GraphicParameterType::Sound:
      return L"Chooses the sound played for " + label + L".";
    case GraphicParameterType::Media:
      return L"Supplies the media shown in the " + label + L" slot.";
  }
  return L"Controls " + label + L".";
}

void CompleteGraphicPresetTexts(std::vector<GraphicDefinition>& catalog) {
  for (GraphicDefinition& definition : catalog) {
    if (definition.description.empty()) definition.description = PackageIntent(definition);
    for (GraphicParameterDefinition& parameter : definition.parameters) {
      parameter.detail = ParameterDetail(definition, parameter);
    }
  }
}

}  // namespace rmt::project
