/*
 * Works out the geometry, lookups and text colours of a toolkit-neutral window description by
 * plain arithmetic, without calling a toolkit. Placement treats the horizontal and vertical axes
 * separately: one-axis helpers do the work and the public functions pair their results into a
 * rectangle. Centring finishes with the on-screen fit, and the choice of text colour builds on
 * contrast, which builds on luminance. No state is kept between calls.
 */
#include "platform/FormDesign.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct Span {
  int start;
  int extent;
};

// The anchor rule along one axis; `nearSide` and `farSide` are the anchors to
// the left/top and to the right/bottom.
Span AnchorSpan(Span design, int parentDesign, int parent, bool nearSide, bool farSide) {
  const int grown = parent - parentDesign;
  Span out = design;
  if (nearSide && farSide) {
    out.extent = design.extent + grown;
  } else if (farSide) {
    // Covers a shrinking parent too, since grown is then negative and the control moves back.
    out.start = design.start + grown;
  } else if (!nearSide && parentDesign > 0) {
    // The centre stays at the same fraction of the parent's extent.
    const double centre = (design.start + design.extent / 2.0) / parentDesign;
    // With start 10, extent 20 and a parent going from 100 to 200, the centre fraction is 0.2 and
    // the new start is 40 - 10 = 30.
    out.start = static_cast<int>(std::floor(centre * parent - design.extent / 2.0 + 0.5));
  }
  // A stretched extent of 50 in a parent shrunk from 100 to 30 would be -20; it becomes 0.
  out.extent = std::max(0, out.extent);
  return out;
}

}  // namespace

double DesignScale(double dotsPerInch) { return dotsPerInch > 0 ? dotsPerInch / 96.0 : 1.0; }

int ScaledPixels(int designPixels, double scale) {
  // Floor rather than a cast keeps halves going up below zero as well: 12.5 gives 13, -2.5 gives
  // -2.
  return static_cast<int>(std::floor(designPixels * scale + 0.5));
}

Rect AnchorPlace(const Rect& design, const Size& parentDesign, const Size& parent, Anchors anchors) {
  const Span x = AnchorSpan({design.left, design.width}, parentDesign.width, parent.width,
                            (anchors & akLeft) != 0, (anchors & akRight) != 0);
  const Span y = AnchorSpan({design.top, design.height}, parentDesign.height, parent.height,
                            (anchors & akTop) != 0, (anchors & akBottom) != 0);
  return Rect{x.start, y.start, x.extent, y.extent};
}

const ControlDesign* FormDesign::Find(const std::string& name) const {
  for (const ControlDesign& c : controls)
    if (c.name == name) return &c;
  return nullptr;
}

// The cast is sound because this object is itself non-const. The pointer refers into controls, so
// adding or removing controls can invalidate it.
ControlDesign* FormDesign::Find(const std::string& name) {
  return const_cast<ControlDesign*>(static_cast<const FormDesign&>(*this).Find(name));
}

std::vector<std::string> FormDesign::TabOrder() const {
  std::vector<const ControlDesign*> focusable;
  for (const ControlDesign& c : controls)
    if (c.tabOrder >= 0) focusable.push_back(&c);
  // Stable, so controls with equal tabOrder stay in creation order.
  std::stable_sort(focusable.begin(), focusable.end(),
                   [](const ControlDesign* a, const ControlDesign* b) { return a->tabOrder < b->tabOrder; });
  std::vector<std::string> names;
  for (const ControlDesign* c : focusable) names.push_back(c->name);
  return names;
}

Size DesignClientSize(const FormDesign& form) {
  if (!form.outerSize) return form.size;
  return Size{form.size.width - kDesignFrameWidth, form.size.height - kDesignFrameHeight};
}

namespace {

// One axis of the on-screen rule.
void FitSpan(int& start, int& extent, int areaStart, int areaExtent) {
  // Shrinking comes first, so that the two moves below can satisfy both edges.
  if (extent > areaExtent) extent = std::max(areaExtent, 0);
  if (start + extent > areaStart + areaExtent) start = areaStart + areaExtent - extent;
  if (start < areaStart) start = areaStart;
}

}  // namespace

Rect FitIntoArea(const Rect& window, const Rect& area) {
  Rect r = window;
  FitSpan(r.left, r.width, area.left, area.width);
  FitSpan(r.top, r.height, area.top, area.height);
  return r;
}

Rect CentreInArea(const Rect& window, const Rect& area) {
  Rect r = window;
  // A window wider than the area gets a negative offset here, which the fit then corrects.
  r.left = area.left + (area.width - window.width) / 2;
  r.top = area.top + (area.height - window.height) / 2;
  return FitIntoArea(r, area);
}

namespace {

// One sRGB channel made linear.
double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(const Rgb& colour) {
  return 0.2126 * Linear(colour.r) + 0.7152 * Linear(colour.g) + 0.0722 * Linear(colour.b);
}

double ContrastRatio(const Rgb& a, const Rgb& b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  // The 0.05 terms also keep the divisor above zero for black.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb ReadableTextColour(const Rgb& text, const Rgb& background) {
  if (ContrastRatio(text, background) >= kMinimumTextContrast) return text;
  constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};
  // A tie goes to black.
  return ContrastRatio(kBlack, background) >= ContrastRatio(kWhite, background) ? kBlack : kWhite;
}

}  // namespace platform
