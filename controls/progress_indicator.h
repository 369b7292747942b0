// What the page renderer's progress reports turn into: IdleProgressCallback
// only keeps the device awake; GCProgressIndicator is a panel that shows one
// bar per nesting level of the content being run (at most two) and the outer
// level's percentage beside them. The renderer blocks the message loop while
// it runs, so the indicator repaints at every step instead of invalidating.
//
//   auto* indicator = new GCProgressIndicator(x, y, w, h, parent, 0);
//   app->CreateWindow(indicator);
//   RenderPageBitmap(page, dpi, &bitmap, indicator);  // a ProgressCallback
#pragma once

#include <cstdint>

#include "content/page/progress.h"
#include "controls/element.h"
#include "controls/indicator.h"
#include "controls/panel.h"

// A silent key-up of VK_F24, which the platform counts as user activity, so
// that the device does not go idle during a long render.
void KeepDeviceAwake();

// Begin and End do nothing; every Step keeps the device awake.
class IdleProgressCallback : public ProgressCallback {
 public:
  void Begin() override {}
  void End() override {}
  void Step(int percentage) override;
};

class GCProgressIndicator : public ProgressCallback, public GCPanel {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // Levels that get a bar of their own; deeper ones only count.
  static constexpr int kBarLevels = 2;
  // The percent caption's width and the part of the face it takes.
  static constexpr int kCaptionWidth = 35;
  static constexpr int kCaptionArea = 37;

  GCProgressIndicator(int x, int y, int width, int height, GWindow* parent,
                      std::int32_t styleFlags);
  // Mid-run (a render cut short) the caption goes too; the bars are children
  // and go with the panel.
  ~GCProgressIndicator() override;

  // The panel's values, then highlight (7), shadow (11) and frame (35).
  int Create(GScheme* scheme) override;
  // The face, the percent caption while a run shows, and the frame; 1, or
  // -7 without a colour.
  int Paint() override;

  // A content stream starts: the first level makes the outer bar and the
  // caption, the second the inner bar.
  void Begin() override;
  // The matching stream is done: its level's bar goes.
  void End() override;
  // The innermost stream's percentage: levels 1 and 2 move their bar (the
  // caption keeps showing the outer level); every step keeps the device awake.
  void Step(int percentage) override;

  // Space around the bars: x left, y top, width right, height bottom. The
  // right margin also holds the percent caption. Takes effect at the next
  // first-level Begin.
  void SetMargins(const Rect& margins) { margins_ = margins; }
  const Rect& Margins() const { return margins_; }
  void SetCaptionText(const String& text) { captionText_.Assign(text); }

  int Level() const { return level_; }
  GCIndicator* OuterBar() const { return outerBar_; }
  GCIndicator* InnerBar() const { return innerBar_; }
  const String& PercentText() const { return percentText_; }
  GTextElement* CaptionElement() const { return caption_; }

 protected:
  // Makes one bar at the vertical offset; null when it cannot be made.
  GCIndicator* MakeBar(int top);
  // Hides, destroys and deletes a bar.
  void DropBar(GCIndicator*& bar);

  int level_ = 0;
  GCIndicator* outerBar_ = nullptr;
  GCIndicator* innerBar_ = nullptr;
  String captionText_;
  String percentText_;
  GTextElement* caption_ = nullptr;
  COLORREF frameColor_ = 0;
  COLORREF highlightColor_ = 0;
  COLORREF shadowColor_ = 0;
  Rect margins_;
};
