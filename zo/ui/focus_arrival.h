#pragma once
// The short animation that marks where keyboard focus has just arrived. One
// runs at a time per thread: a new arrival replaces the running one. It is
// stepped by AdvanceThreadMotion like every other motion, so tests drive it
// explicitly.
//
// UI thread only.

#include <functional>
#include <memory>

namespace zo::ui {

class Element;

// Starts the arrival animation for `element`; `repaint` is called on every
// step while it runs and `element` still lives. Without system motion nothing
// runs.
void StartFocusArrival(std::weak_ptr<Element> element, std::function<void()> repaint);

// How far the arrival at `element` has come: 0 just arrived .. 1 settled. 1
// for every element that is not the one arriving.
float FocusArrivalProgress(const Element* element);

}  // namespace zo::ui
