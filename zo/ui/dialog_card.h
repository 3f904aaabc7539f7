#pragma once
// The card on which applications compose their own in-window dialogs out of
// ordinary controls. It sits in a full-window overlay whose background is
// the theme's scrim, places a bound title label and the top of a bound
// content element by the theme, and is sized by its owner with
// SetCenteredSizeWithin from the owner's arrange pass. The label and content
// are held weakly; a destroyed one is skipped.
//
// UI thread only.

#include <memory>
#include <string>

#include "zo/ui/anchor_panel.h"

namespace zo::ui {

class DialogCard : public AnchorPanel {
 public:
  DialogCard();

  // Also the accessible name. The bound label's text is the caller's.
  void SetTitle(std::wstring title);
  const std::wstring& Title() const { return title_; }
  // The card only shows or hides this label.
  void BindTitleLabel(const std::shared_ptr<Element>& label);
  // The card also places this label across its top, `sideInset` dip in.
  void BindStandardTitleLabel(const std::shared_ptr<Element>& label, float sideInset);
  // The element's top offset follows ContentTopInset plus `gap` dip.
  void BindContentTopInset(const std::shared_ptr<Element>& content, float gap);
  void SyncThemeLayout();
  // Centres the card in its parent with `wanted` held to `bounds` less
  // `margin` on each side; sizes never go below zero.
  void SetCenteredSizeWithin(const Rect& bounds, Size wanted, float margin);
  // From the card's top edge to where content begins.
  float ContentTopInset() const;

  void OnHostWindowChanged(Window* previous) override;
  Size OnMeasure(const Constraints& constraints) override;
  void OnPaintBackground(Renderer& renderer) override;

 private:
  std::wstring title_;
  std::weak_ptr<Element> titleLabel_;
  std::weak_ptr<Element> content_;
  float titleSideInset_ = 0;
  float contentGap_ = 0;
  bool standardTitle_ = false;
};

}  // namespace zo::ui
