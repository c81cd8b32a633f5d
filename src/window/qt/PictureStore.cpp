/*
 * Paints every picture the window uses in code, with no image files. Drawers maps each catalog
 * name to a painting routine built from shared helpers. The constructor walks PictureCatalog in
 * order, paints normal pictures onto transparent canvases at the screen's pixel ratio, and derives
 * each hover picture by lightening the normal one it names. Results are kept as pixmaps by name,
 * and Pictures holds one store for the whole process.
 */
#include "window/qt/PictureStore.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "window/PictureCatalog.h"
#include "window/WindowTexts.h"

namespace veltrix::window {

namespace {

// Palette.
const QColor kOrangeTop(0xFB, 0xAE, 0x4A);
const QColor kOrangeBottom(0xE8, 0x74, 0x0E);
const QColor kOrangeBorder(0xC2, 0x5E, 0x08);
const QColor kBlueTop(0x5F, 0x98, 0xD6);
const QColor kBlueBottom(0x2A, 0x63, 0xA6);
const QColor kBlueBorder(0x21, 0x50, 0x88);
const QColor kSteelTop(0x6E, 0x96, 0xC2);
const QColor kSteelBottom(0x45, 0x72, 0xA3);
const QColor kSteelBorder(0x3A, 0x62, 0x8E);
const QColor kToolbarBlue(0x4D, 0x7E, 0xB2);
const QColor kInk(0x1E, 0x3A, 0x5F);
const QColor kLinkBlue(0x17, 0x4A, 0x8C);
const QColor kGreen(0x2F, 0xAE, 0x56);
const QColor kGreenDark(0x23, 0x8A, 0x43);
const QColor kRed(0xD8, 0x43, 0x3A);
const QColor kRedDark(0xAE, 0x2F, 0x28);
const QColor kGreyText(0x7A, 0x7A, 0x7A);
const QColor kGreyLine(0x9C, 0x9C, 0x9C);

QFont AppFont(qreal pixelSize, QFont::Weight weight = QFont::Bold) {
  QFont font = QGuiApplication::font();
  // The family and other settings follow the application font; the size is rounded to whole pixels
  // and kept at least 1, so 10.6 gives 11.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  font.setWeight(weight);
  return font;
}

// The largest size up to `font`'s own at which `text` fits `maxWidth`.
QFont Fitted(QFont font, const QString& text, qreal maxWidth) {
  // Shrinks one pixel at a time and stops at 7 pixels even if the text is still wider than
  // maxWidth; the loop works on the pixel size that AppFont sets.
  while (font.pixelSize() > 7 && QFontMetricsF(font).horizontalAdvance(text) > maxWidth) {
    font.setPixelSize(font.pixelSize() - 1);
  }
  return font;
}

void DrawText(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
              const QColor& colour, Qt::Alignment alignment = Qt::AlignCenter,
              bool shadow = false) {
  p.setFont(font);
  if (shadow) {
    p.setPen(QColor(0, 0, 0, 70));
    // The shadow goes first, one pixel lower in faint black, so the real text covers all but its
    // lower edge.
    p.drawText(box.translated(0, 1), alignment, text);
  }
  p.setPen(colour);
  p.drawText(box, alignment, text);
}

// A rounded button with a vertical gradient, a gloss on its upper half, a
// one-pixel border and a soft shadow under it.
QRectF RoundedButton(QPainter& p, QRectF box, const QColor& top, const QColor& bottom,
                     const QColor& border, qreal radius, bool withShadow = true) {
  if (withShadow) {
    // The shadow takes the bottom 1.5 pixels: the box shrinks by that much and the shadow copy is
    // drawn that much lower.
    box.adjust(0, 0, 0, -1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawRoundedRect(box.translated(0, 1.5).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  }
  // Insetting by half a pixel puts the 1-pixel border on pixel centres, so it stays sharp.
  const QRectF body = box.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient fill(body.topLeft(), body.bottomLeft());
  fill.setColorAt(0, top);
  fill.setColorAt(1, bottom);
  p.setBrush(fill);
  p.setPen(QPen(border, 1));
  p.drawRoundedRect(body, radius, radius);

  // The gloss fades from fairly opaque white at the top to almost clear at the middle.
  QLinearGradient gloss(body.topLeft(), QPointF(body.left(), body.center().y()));
  gloss.setColorAt(0, QColor(255, 255, 255, 95));
  gloss.setColorAt(1, QColor(255, 255, 255, 10));
  p.setPen(Qt::NoPen);
  p.setBrush(gloss);
  // The gloss spans the upper half, one pixel inside the border, with the radius reduced by one
  // but not below zero.
  const QRectF upper = body.adjusted(1, 1, -1, -body.height() / 2);
  p.drawRoundedRect(upper, std::max<qreal>(radius - 1, 0), std::max<qreal>(radius - 1, 0));
  // Callers centre their text in the returned body, which excludes the shadow.
  return body;
}

void WordButton(QPainter& p, const QRectF& box, const QString& word, qreal pixelSize,
                const QColor& top, const QColor& bottom, const QColor& border, qreal radius) {
  const QRectF body = RoundedButton(p, box, top, bottom, border, radius);
  // Six pixels of room on each side of the word.
  const QFont font = Fitted(AppFont(pixelSize), word, body.width() - 12);
  DrawText(p, body, word, font, Qt::white, Qt::AlignCenter, true);
}

void TwoLineButton(QPainter& p, const QRectF& box, const QString& first, qreal firstSize,
                   const QString& second, qreal secondSize, const QColor& top,
                   const QColor& bottom, const QColor& border) {
  // Two-line buttons always use radius 12 and keep 8 pixels of room on each side of either line.
  const QRectF body = RoundedButton(p, box, top, bottom, border, 12);
  const QFont firstFont = Fitted(AppFont(firstSize), first, body.width() - 16);
  const QFont secondFont = Fitted(AppFont(secondSize), second, body.width() - 16);
  const qreal firstHeight = QFontMetricsF(firstFont).height();
  const qreal secondHeight = QFontMetricsF(secondFont).height();
  // The two lines are centred as one block: line heights 18 and 26 in a body centred at 40 put the
  // first line's top at 18 and the second's at 36.
  const qreal top0 = body.center().y() - (firstHeight + secondHeight) / 2;
  DrawText(p, QRectF(body.left(), top0, body.width(), firstHeight), first, firstFont,
           QColor(255, 255, 255, 230), Qt::AlignCenter, true);
  DrawText(p, QRectF(body.left(), top0 + firstHeight, body.width(), secondHeight), second,
           secondFont, Qt::white, Qt::AlignCenter, true);
}

// Link-style text, left-aligned, with an underline on a whole pixel row so it
// stays crisp at this size.
void LinkText(QPainter& p, const QRectF& box, const QString& text) {
  const QFont font = Fitted(AppFont(11, QFont::DemiBold), text, box.width());
  const QFontMetricsF metrics(font);
  // The baseline is rounded to a whole pixel so the underline at baseline + 0.5 falls on a pixel
  // centre.
  const qreal baseline = std::round(box.center().y() + (metrics.ascent() - metrics.descent()) / 2);
  p.setFont(font);
  p.setPen(kLinkBlue);
  p.drawText(QPointF(box.left(), baseline - 1), text);
  // The underline is kept inside the box, and its length is the text's advance but never more than
  // the box width.
  const qreal underline = std::min(baseline + 0.5, box.bottom() - 0.5);
  p.setPen(QPen(kLinkBlue, 1));
  p.drawLine(QPointF(box.left(), underline),
             QPointF(box.left() + std::min(metrics.horizontalAdvance(text), box.width()), underline));
}

void RoundIcon(QPainter& p, const QRectF& box, const QColor& light, const QColor& dark,
               bool plus) {
  const QRectF circle = box.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient fill(circle.topLeft(), circle.bottomLeft());
  fill.setColorAt(0, light);
  fill.setColorAt(1, dark);
  p.setBrush(fill);
  // The outline is the dark colour darkened further.
  p.setPen(QPen(dark.darker(115), 1));
  p.drawEllipse(circle);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const QPointF c = circle.center();
  // Bar sizes follow the circle: a 16-pixel box gives a 15-pixel circle, arms of 4.2 and thickness
  // 2.1; thickness never drops below 1.8.
  const qreal arm = circle.width() * 0.28;
  const qreal thick = std::max<qreal>(circle.width() * 0.14, 1.8);
  p.drawRoundedRect(QRectF(c.x() - arm, c.y() - thick / 2, 2 * arm, thick), 0.6, 0.6);
  // The horizontal bar alone is the minus; plus adds the vertical one.
  if (plus) p.drawRoundedRect(QRectF(c.x() - thick / 2, c.y() - arm, thick, 2 * arm), 0.6, 0.6);
}

// The step tabs stand on the toolbar and open into the white area below it.
QPainterPath TabShape(const QRectF& box, qreal radius) {
  QPainterPath path;
  path.moveTo(box.bottomLeft());
  path.lineTo(box.left(), box.top() + radius);
  path.quadTo(box.topLeft(), QPointF(box.left() + radius, box.top()));
  path.lineTo(box.right() - radius, box.top());
  path.quadTo(box.topRight(), QPointF(box.right(), box.top() + radius));
  path.lineTo(box.bottomRight());
  path.closeSubpath();
  return path;
}

void StepTab(QPainter& p, const QRectF& box, int step, bool current) {
  const QPainterPath shape = TabShape(box, 7);
  // The tab shape is only filled, never stroked, so the only edge drawn is the line under an
  // inactive tab.
  p.setPen(Qt::NoPen);
  if (current) {
    p.setBrush(Qt::white);
    p.drawPath(shape);
    p.save();
    // Clipping to the tab shape makes the 3-pixel orange strip follow the rounded top corners.
    p.setClipPath(shape);
    p.setBrush(kOrangeBottom);
    p.drawRect(QRectF(box.left(), box.top(), box.width(), 3));
    p.restore();
  } else {
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(0xE6, 0xEE, 0xF6));
    fill.setColorAt(1, QColor(0xB8, 0xC9, 0xDC));
    p.setBrush(fill);
    p.drawPath(shape);
    p.setPen(QPen(QColor(0x9F, 0xB5, 0xCD), 1));
    p.setBrush(Qt::NoBrush);
    // An inactive tab gets a line along its bottom, half a pixel up so it lands on the last pixel
    // row.
    p.drawLine(QPointF(box.left(), box.bottom() - 0.5), QPointF(box.right(), box.bottom() - 0.5));
  }
  // step must be 1 to 3; at() throws std::out_of_range for any other.
  const std::string_view text = kStepTabCaptions.at(static_cast<std::size_t>(step - 1));
  const QString caption = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  // The current tab's text moves down 3 pixels to clear the strip; 8 pixels of margin stay at each
  // side.
  const QRectF textBox = box.adjusted(8, current ? 3 : 0, -8, 0);
  const QFont font = Fitted(AppFont(13), caption, textBox.width());
  DrawText(p, textBox, caption, font, current ? kInk : QColor(0x3A, 0x55, 0x75));
}

void Switch(QPainter& p, const QRectF& box, bool on) {
  const QRectF track = box.adjusted(0.5, 0.5, -0.5, -0.5);
  // A radius of half the track height makes both ends semicircles.
  const qreal radius = track.height() / 2;
  if (on) {
    QLinearGradient fill(track.topLeft(), track.bottomLeft());
    fill.setColorAt(0, kGreen.lighter(112));
    fill.setColorAt(1, kGreenDark);
    p.setBrush(fill);
    p.setPen(QPen(kGreenDark, 1));
  } else {
    p.setBrush(QColor(0xEC, 0xEC, 0xEC));
    p.setPen(QPen(kGreyLine, 1));
  }
  p.drawRoundedRect(track, radius, radius);
  const qreal knobSize = track.height() - 3;
  // The knob is the track height less 3, with 1.5 pixels round it; a 40 by 20 box gives a 39 by 19
  // track and a 16-pixel knob.
  const qreal knobLeft = on ? track.right() - 1.5 - knobSize : track.left() + 1.5;
  const QRectF knob(knobLeft, track.top() + 1.5, knobSize, knobSize);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 40));
  // A faint disc 0.8 pixels lower acts as the knob's shadow.
  p.drawEllipse(knob.translated(0, 0.8));
  p.setBrush(Qt::white);
  // The white knob gets a grey outline only when off, where it sits on the light track.
  p.setPen(on ? Qt::NoPen : QPen(kGreyLine, 1));
  p.drawEllipse(knob);
}

void OptionMark(QPainter& p, const QRectF& box, bool selected) {
  // The mark is a circle of the smaller side less one pixel, centred in the box, so a wide box
  // still gets a round mark.
  const qreal size = std::min(box.width(), box.height()) - 1;
  const QRectF circle(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
  if (selected) {
    QLinearGradient fill(circle.topLeft(), circle.bottomLeft());
    fill.setColorAt(0, kGreen.lighter(115));
    fill.setColorAt(1, kGreenDark);
    p.setBrush(fill);
    p.setPen(QPen(kGreenDark, 1));
    p.drawEllipse(circle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The centre dot's radius is 18 percent of the circle's size.
    p.drawEllipse(circle.center(), size * 0.18, size * 0.18);
  } else {
    p.setBrush(Qt::white);
    p.setPen(QPen(kGreyLine, 1.2));
    p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

void MenuIcon(QPainter& p, const QRectF& box) {
  // The rounded body is inset from the box, 3.5 pixels at the sides and 2.5 at top and bottom.
  const QRectF body = box.adjusted(3.5, 2.5, -3.5, -2.5);
  QLinearGradient fill(body.topLeft(), body.bottomLeft());
  fill.setColorAt(0, kToolbarBlue.lighter(118));
  fill.setColorAt(1, kToolbarBlue.darker(112));
  p.setBrush(fill);
  p.setPen(QPen(QColor(255, 255, 255, 90), 1));
  p.drawRoundedRect(body, 6, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const qreal barWidth = 20;
  const qreal barHeight = 3;
  const qreal gap = 5;
  const qreal x = body.center().x() - barWidth / 2;
  const qreal y = body.center().y() - barHeight / 2 - gap - barHeight / 2;
  for (int i = 0; i < 3; ++i) {
    // Bar tops are 8 pixels apart, the bar height plus the gap.
    p.drawRoundedRect(QRectF(x, y + i * (barHeight + gap) + 0.5, barWidth, barHeight), 1.5, 1.5);
  }
}

void Heading(QPainter& p, const QRectF& box, const QString& text) {
  // 30 pixels are held back for the rules on both sides of the title.
  const QFont font = Fitted(AppFont(11), text, box.width() - 30);
  const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
  DrawText(p, box, text, font, kGreyText);
  // The rule sits on a half-pixel row so a 1-pixel line is sharp; each rule stops 6 pixels short
  // of the text and 2 from the box edge.
  const qreal y = std::floor(box.center().y()) + 0.5;
  const qreal gap = 6;
  p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1));
  p.drawLine(QPointF(box.left() + 2, y), QPointF(box.center().x() - textWidth / 2 - gap, y));
  p.drawLine(QPointF(box.center().x() + textWidth / 2 + gap, y), QPointF(box.right() - 2, y));
}

// A ring of dots fading round, as a "working" sign.
void BusyDots(QPainter& p, const QPointF& centre, qreal radius, const QColor& colour) {
  p.setPen(Qt::NoPen);
  constexpr int kDots = 8;
  for (int i = 0; i < kDots; ++i) {
    // Dot 0 is at the top; increasing angles go clockwise because screen y grows downward.
    const qreal angle = 2 * std::numbers::pi * i / kDots - std::numbers::pi / 2;
    QColor dot = colour;
    // Opacity rises evenly from 0.25 for dot 0 to 1.0 for dot 7.
    dot.setAlphaF(0.25 + 0.75 * i / (kDots - 1));
    p.setBrush(dot);
    p.drawEllipse(QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle)),
                  radius * 0.28, radius * 0.28);
  }
}

void Banner(QPainter& p, const QRectF& box, const QString& text) {
  const QRectF body = box.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient fill(body.topLeft(), body.bottomLeft());
  fill.setColorAt(0, QColor(0xF4, 0xF8, 0xFD));
  fill.setColorAt(1, QColor(0xE1, 0xEC, 0xF8));
  p.setBrush(fill);
  p.setPen(QPen(QColor(0x9B, 0xB8, 0xD8), 1));
  // A radius of half the height turns the banner into a pill with round ends.
  p.drawRoundedRect(body, body.height() / 2, body.height() / 2);

  // The dot ring's radius is 24 percent of the banner height, and each dot's radius is 28 percent
  // of that.
  const qreal dotsRadius = body.height() * 0.24;
  const qreal gap = 10;
  // Room is kept for the dots, the gap and a margin before the text is fitted; dots and text are
  // then centred as one group.
  const QFont font = Fitted(AppFont(17), text, body.width() - 4 * dotsRadius - gap - 24);
  const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
  const qreal groupWidth = 2 * dotsRadius + gap + textWidth;
  const qreal left = body.center().x() - groupWidth / 2;
  BusyDots(p, QPointF(left + dotsRadius, body.center().y()), dotsRadius, kBlueBottom);
  DrawText(p, QRectF(left + 2 * dotsRadius + gap, body.top(), textWidth + 2, body.height()), text,
           font, kInk, Qt::AlignLeft | Qt::AlignVCenter);
}

void ReturnToStep1(QPainter& p, const QRectF& box) {
  const QRectF card = box.adjusted(0.5, 0.5, -0.5, -0.5);
  p.setBrush(QColor(0xF3, 0xF8, 0xFD));
  p.setPen(QPen(QColor(0xC6, 0xD8, 0xEB), 1));
  p.drawRoundedRect(card, 10, 10);

  // The card's texts use fixed sizes and offsets and are not fitted to the box.
  QFont title = AppFont(30);
  title.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  DrawText(p, QRectF(card.left(), card.top() + 8, card.width(), 38), "PLEASE RETURN TO STEP 1",
           title, QColor(0x2A, 0x5A, 0x8E));
  DrawText(p, QRectF(card.left(), card.top() + 47, card.width(), 24),
           "Add the Search Folder and click on Scan", AppFont(17, QFont::Normal),
           QColor(0x4A, 0x4A, 0x4A));
  QFont link = AppFont(15, QFont::DemiBold);
  link.setUnderline(true);
  DrawText(p, QRectF(card.left(), card.top() + 72, card.width(), 20), "Online Tutorials", link,
           kLinkBlue);
}

// A waste bin seen from the front, with a round badge at its lower right.
void WasteBin(QPainter& p, const QRectF& box, const QColor& top, const QColor& bottom,
              const std::function<void(QPainter&, const QRectF&)>& badge) {
  const qreal w = box.width();
  const qreal h = box.height();
  // Every part is a fraction of the box, so the bin scales with its picture; the body narrows from
  // lid width towards the rounded bottom.
  const QRectF lid(box.left() + w * 0.16, box.top() + h * 0.12, w * 0.60, h * 0.09);
  const QRectF handle(lid.center().x() - w * 0.09, lid.top() - h * 0.06, w * 0.18, h * 0.08);
  QPainterPath body;
  const qreal bodyTop = lid.bottom() + h * 0.02;
  const qreal bodyBottom = box.top() + h * 0.90;
  body.moveTo(lid.left() + w * 0.03, bodyTop);
  body.lineTo(lid.right() - w * 0.03, bodyTop);
  body.lineTo(lid.right() - w * 0.09, bodyBottom - 4);
  body.quadTo(lid.right() - w * 0.095, bodyBottom, lid.right() - w * 0.13, bodyBottom);
  body.lineTo(lid.left() + w * 0.13, bodyBottom);
  body.quadTo(lid.left() + w * 0.095, bodyBottom, lid.left() + w * 0.09, bodyBottom - 4);
  body.closeSubpath();

  QLinearGradient fill(box.topLeft(), box.topRight());
  fill.setColorAt(0, top);
  fill.setColorAt(0.45, top.lighter(112));
  fill.setColorAt(1, bottom);
  p.setPen(QPen(bottom.darker(130), 1.2));
  // The handle is only outlined and is drawn first, so the lid's fill covers its lower part.
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(handle, 3, 3);
  p.setBrush(fill);
  p.drawPath(body);
  p.drawRoundedRect(lid, 3, 3);
  p.setPen(QPen(QColor(255, 255, 255, 120), 2.4, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 3; ++i) {
    // Three light stripes at 30, 50 and 70 percent of the lid's width.
    const qreal x = lid.left() + lid.width() * (0.3 + 0.2 * i);
    p.drawLine(QPointF(x, bodyTop + h * 0.10), QPointF(x, bodyBottom - h * 0.10));
  }
  // The badge fills a square of 40 percent of the box at the lower right.
  badge(p, QRectF(box.left() + w * 0.56, box.top() + h * 0.56, w * 0.40, h * 0.40));
}

/// The round, white-rimmed disc the two badges are drawn on.
void BadgeDisc(QPainter& p, const QRectF& circle, const QColor& light, const QColor& dark) {
  p.setPen(QPen(Qt::white, 2));
  QLinearGradient fill(circle.topLeft(), circle.bottomLeft());
  fill.setColorAt(0, light.lighter(115));
  fill.setColorAt(1, dark);
  p.setBrush(fill);
  p.drawEllipse(circle);
}

void RecycleBadge(QPainter& p, const QRectF& circle) {
  BadgeDisc(p, circle, kGreen, kGreenDark);
  // A circular arrow.
  const QRectF ring = circle.adjusted(circle.width() * 0.25, circle.height() * 0.25,
                                      -circle.width() * 0.25, -circle.height() * 0.25);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, circle.width() * 0.09, Qt::SolidLine, Qt::RoundCap));
  // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock: the arc
  // starts at 60 degrees and runs 280, leaving a gap at the upper right.
  p.drawArc(ring, 60 * 16, 280 * 16);
  const qreal r = ring.width() / 2;
  // The arrow head sits at the arc's 60-degree starting end; y is subtracted because screen y
  // grows downward.
  const QPointF tip(ring.center().x() + r * std::cos(std::numbers::pi / 3), ring.center().y() - r * std::sin(std::numbers::pi / 3));
  QPainterPath head;
  const qreal s = circle.width() * 0.16;
  head.moveTo(tip + QPointF(s * 0.9, -s * 0.1));
  head.lineTo(tip + QPointF(-s * 0.5, -s * 0.8));
  head.lineTo(tip + QPointF(-s * 0.2, s * 0.8));
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(head);
}

void DeleteBadge(QPainter& p, const QRectF& circle) {
  BadgeDisc(p, circle, kRed, kRedDark);
  const qreal arm = circle.width() * 0.18;
  const QPointF c = circle.center();
  p.setPen(QPen(Qt::white, circle.width() * 0.11, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
  p.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
}

void Splash(QPainter& p, const QRectF& box) {
  // Apart from the text column's width, positions are fixed offsets from the top left and do not
  // scale with the box.
  QLinearGradient back(box.topLeft(), box.bottomRight());
  back.setColorAt(0, QColor(0x5A, 0x8D, 0xC4));
  back.setColorAt(1, QColor(0x24, 0x4C, 0x7E));
  p.fillRect(box, back);
  // Soft light behind the emblem.
  QRadialGradient glow(QPointF(box.left() + 92, box.top() + 118), 120);
  glow.setColorAt(0, QColor(255, 255, 255, 55));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(box, glow);

  // Emblem: two equal sheets, one over the other, with a check mark.
  const auto sheet = [&](const QRectF& r, const QColor& colour) {
    QPainterPath path;
    // fold is the size of the cut top-right corner.
    const qreal fold = 14;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(QColor(0x1D, 0x3F, 0x69, 120), 1));
    p.setBrush(colour);
    p.drawPath(path);
    p.setPen(QPen(QColor(0x9D, 0xB6, 0xD2), 2.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
      const qreal y = r.top() + 26 + i * 11;
      // The fourth text line of each sheet is 16 pixels shorter.
      p.drawLine(QPointF(r.left() + 10, y), QPointF(r.right() - 10 - (i == 3 ? 16 : 0), y));
    }
  };
  sheet(QRectF(box.left() + 42, box.top() + 62, 70, 88), QColor(0xE4, 0xEC, 0xF5));
  // The white sheet is drawn second, 24 right and 20 down, so it lies over the tinted one.
  sheet(QRectF(box.left() + 66, box.top() + 82, 70, 88), Qt::white);
  // The badge overlaps the lower right of the front sheet.
  const QRectF badge(box.left() + 112, box.top() + 142, 40, 40);
  p.setPen(QPen(Qt::white, 2));
  QLinearGradient orange(badge.topLeft(), badge.bottomLeft());
  orange.setColorAt(0, kOrangeTop);
  orange.setColorAt(1, kOrangeBottom);
  p.setBrush(orange);
  p.drawEllipse(badge);
  QPainterPath check;
  check.moveTo(badge.left() + 11, badge.top() + 21);
  check.lineTo(badge.left() + 18, badge.top() + 28);
  check.lineTo(badge.left() + 30, badge.top() + 13);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(check);

  // Name and purpose.
  const QRectF textColumn(box.left() + 170, box.top() + 78, box.width() - 185, 110);
  DrawText(p, QRectF(textColumn.left(), textColumn.top(), textColumn.width(), 50), "Veltrix",
           AppFont(42), Qt::white, Qt::AlignLeft | Qt::AlignVCenter, true);
  p.setPen(QPen(kOrangeTop, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(textColumn.left() + 2, textColumn.top() + 56),
             QPointF(textColumn.left() + 60, textColumn.top() + 56));
  DrawText(p, QRectF(textColumn.left(), textColumn.top() + 62, textColumn.width(), 22),
           "Duplicate File Finder", AppFont(16, QFont::DemiBold), QColor(0xE2, 0xEC, 0xF7),
           Qt::AlignLeft | Qt::AlignVCenter);
  const QString tagline = "Find, review and remove duplicate files";
  DrawText(p, QRectF(textColumn.left(), textColumn.top() + 86, textColumn.width(), 18), tagline,
           Fitted(AppFont(11, QFont::Normal), tagline, textColumn.width()),
           QColor(0xC5, 0xD6, 0xEA), Qt::AlignLeft | Qt::AlignVCenter);

  // The web address sits where About's and the splash's hot area lies
  // (top right, 145 x 17).
  QFont link = AppFont(11, QFont::DemiBold);
  link.setUnderline(true);
  DrawText(p, QRectF(box.left() + 248, box.top() + 8, 140, 17), "Online User Guide", link,
           Qt::white, Qt::AlignRight | Qt::AlignVCenter);

  const QString version = QString::fromStdString(SoftwareVersionText());
  // A translucent dark strip along the bottom 30 pixels carries the version and loading texts.
  p.fillRect(QRectF(box.left(), box.bottom() - 30, box.width(), 30), QColor(0, 0, 0, 45));
  DrawText(p, QRectF(box.left() + 14, box.bottom() - 30, box.width() - 28, 30), version,
           AppFont(11, QFont::Normal), QColor(0xDC, 0xE6, 0xF2), Qt::AlignLeft | Qt::AlignVCenter);
  // Shares the strip with the version text, aligned to its right end.
  DrawText(p, QRectF(box.left() + 14, box.bottom() - 30, box.width() - 28, 30), "Loading...",
           AppFont(11, QFont::Normal), QColor(0xDC, 0xE6, 0xF2),
           Qt::AlignRight | Qt::AlignVCenter);
}

using Drawer = std::function<void(QPainter&, const QRectF&)>;

// Each factory returns a lambda holding copies of its arguments; the orange style always uses
// radius 12.
Drawer OrangeWord(const char* word, qreal size) {
  return [=](QPainter& p, const QRectF& box) {
    WordButton(p, box, word, size, kOrangeTop, kOrangeBottom, kOrangeBorder, 12);
  };
}

// Blue buttons default to radius 12; the small Rescan, Yes and No pass 8.
Drawer BlueWord(const char* word, qreal size, qreal radius = 12) {
  return [=](QPainter& p, const QRectF& box) {
    WordButton(p, box, word, size, kBlueTop, kBlueBottom, kBlueBorder, radius);
  };
}

Drawer SteelWord(const char* word, qreal size) {
  return [=](QPainter& p, const QRectF& box) {
    // Steel buttons use the tighter radius 4.
    WordButton(p, box, word, size, kSteelTop, kSteelBottom, kSteelBorder, 4);
  };
}

Drawer Link(const char* text) {
  return [=](QPainter& p, const QRectF& box) { LinkText(p, box, text); };
}

Drawer Tab(int step, bool current) {
  return [=](QPainter& p, const QRectF& box) { StepTab(p, box, step, current); };
}

Drawer BannerOf(const char* text) {
  return [=](QPainter& p, const QRectF& box) { Banner(p, box, text); };
}

const std::map<std::string_view, Drawer>& Drawers() {
  // Built once on first use; a catalog name with no entry here gets no picture.
  static const std::map<std::string_view, Drawer> drawers = {
      {"imgScan", OrangeWord("Scan", 32)},
      {"imgStop", BlueWord("Stop", 30)},
      {"imgFix",
       [](QPainter& p, const QRectF& box) {
         TwoLineButton(p, box, "Step 3", 15, "Fix Duplicate", 22, kOrangeTop, kOrangeBottom,
                       kOrangeBorder);
       }},
      {"imgManage",
       [](QPainter& p, const QRectF& box) {
         TwoLineButton(p, box, "Manage", 20, "Duplicates", 20, kBlueTop, kBlueBottom, kBlueBorder);
       }},
      {"imgRescanBig", BlueWord("Rescan", 34)},
      {"imgRescan", BlueWord("Rescan", 17, 8)},
      {"imgSelect", SteelWord("Select...", 12)},
      {"imgSelectFolder", SteelWord("Select Folders", 12)},
      {"imgAddFolder", Link("Add Folder")},
      {"imgRemoveFolder", Link("Remove")},
      {"imgClearList", Link("Clear")},
      {"imgAddSmallNormal",
       [](QPainter& p, const QRectF& box) { RoundIcon(p, box, kGreen.lighter(118), kGreenDark, true); }},
      {"imgRemoveSmallNormal",
       [](QPainter& p, const QRectF& box) { RoundIcon(p, box, kRed.lighter(118), kRedDark, false); }},
      {"imgOn", [](QPainter& p, const QRectF& box) { Switch(p, box, true); }},
      {"imgOff", [](QPainter& p, const QRectF& box) { Switch(p, box, false); }},
      {"imgImageFormats", [](QPainter& p, const QRectF& box) { Heading(p, box, "Select File Formats"); }},
      {"imgMenuNormal", [](QPainter& p, const QRectF& box) { MenuIcon(p, box); }},
      {"imgMainWhite1", Tab(1, true)},
      {"imgMainWhite2", Tab(2, true)},
      {"imgMainWhite3", Tab(3, true)},
      {"imgMainBlue1", Tab(1, false)},
      {"imgMainBlue2", Tab(2, false)},
      {"imgMainBlue3", Tab(3, false)},
      {"imgReturnStep1", [](QPainter& p, const QRectF& box) { ReturnToStep1(p, box); }},
      {"imgCreatingList", BannerOf("Creating List...")},
      {"imgDeletingFiles", BannerOf("Deleting Files...")},
      {"imgCopying", BannerOf("Copying Files...")},
      {"imgMovingFiles", BannerOf("Moving Files...")},
      {"imgRecycle",
       [](QPainter& p, const QRectF& box) {
         WasteBin(p, box, QColor(0x86, 0xA9, 0xCF), QColor(0x4A, 0x73, 0xA2), RecycleBadge);
       }},
      {"imgDelete",
       [](QPainter& p, const QRectF& box) {
         WasteBin(p, box, QColor(0x9A, 0x9F, 0xA6), QColor(0x5C, 0x62, 0x6B), DeleteBadge);
       }},
      {"imgYesNormal", BlueWord("Yes", 17, 8)},
      {"imgNoNormal", BlueWord("No", 17, 8)},
      {"imgOptionSelected", [](QPainter& p, const QRectF& box) { OptionMark(p, box, true); }},
      {"imgOptionEmpty", [](QPainter& p, const QRectF& box) { OptionMark(p, box, false); }},
      {"imgSplash", [](QPainter& p, const QRectF& box) { Splash(p, box); }},
  };
  return drawers;
}

QImage Canvas(int width, int height, qreal devicePixelRatio) {
  // Device pixels are the logical size times the ratio, rounded up: 75 logical pixels at 1.25 give
  // 94.
  QImage image(static_cast<int>(std::ceil(width * devicePixelRatio)),
               static_cast<int>(std::ceil(height * devicePixelRatio)),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  // Starting transparent keeps the corners outside rounded shapes see-through.
  image.fill(Qt::transparent);
  return image;
}

QImage Draw(const PictureSpec& spec, const Drawer& drawer, qreal devicePixelRatio) {
  QImage image = Canvas(spec.width, spec.height, devicePixelRatio);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  // Because the image carries the ratio, the drawer paints in logical pixels over the spec's size.
  drawer(painter, QRectF(0, 0, spec.width, spec.height));
  return image;
}

// Warm buttons brighten towards yellow; the others only towards white.
int HoverHueShift(std::string_view normal) {
  // Hue shift in degrees for the two orange buttons.
  return normal == "imgScan" || normal == "imgFix" ? 16 : 0;
}

double HoverLightness(std::string_view normal) {
  // Amounts are the share of the way to white: 0.45 for the links, 0.2 for warm buttons, 0.28 for
  // the rest.
  if (normal == "imgAddFolder" || normal == "imgRemoveFolder" || normal == "imgClearList") {
    return 0.45;
  }
  // Warm buttons keep more of their colour so the white word stays readable.
  if (HoverHueShift(normal) != 0) return 0.2;
  return 0.28;
}

QImage HoverOf(const QImage& normal, const PictureSpec& spec, std::string_view normalName,
               qreal devicePixelRatio) {
  QImage hover = Lighter(normal, HoverLightness(normalName), HoverHueShift(normalName));
  const QSize wanted(static_cast<int>(std::ceil(spec.width * devicePixelRatio)),
                     static_cast<int>(std::ceil(spec.height * devicePixelRatio)));
  // A hover entry may have its own size; the lightened copy is then stretched to it, ignoring
  // aspect ratio.
  if (hover.size() != wanted) {
    hover = hover.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    hover.setDevicePixelRatio(devicePixelRatio);
  }
  return hover;
}

}  // namespace

QImage Lighter(const QImage& image, double amount, int hueShift) {
  // Works on unpremultiplied pixels so the channels are true colours while lifting.
  QImage result = image.convertToFormat(QImage::Format_ARGB32);
  // The amount is clamped to 0..1, so the result never passes white or darkens.
  amount = std::clamp(amount, 0.0, 1.0);
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      QColor colour = QColor::fromRgba(line[x]);
      // Fully transparent pixels are skipped, so the background stays clear.
      if (qAlpha(line[x]) == 0) continue;
      // Greys report hue -1 and are not shifted; adding 360 keeps the modulo non-negative for
      // negative shifts.
      if (hueShift != 0 && colour.hsvHue() >= 0) {
        colour.setHsv((colour.hsvHue() + hueShift + 360) % 360, colour.hsvSaturation(),
                      colour.value(), colour.alpha());
      }
      const auto lift = [&](int channel) {
        // Each channel moves that share of the way to 255: 100 at 0.28 gives 100 + 155 × 0.28 =
        // 143.4, rounded to 143.
        return static_cast<int>(std::lround(channel + (255 - channel) * amount));
      };
      line[x] = qRgba(lift(colour.red()), lift(colour.green()), lift(colour.blue()), colour.alpha());
    }
  }
  result = result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // The source's ratio is put back so the result draws at the same logical size.
  result.setDevicePixelRatio(image.devicePixelRatio());
  return result;
}

PictureStore::PictureStore(qreal devicePixelRatio) {
  // A zero, negative or NaN ratio falls back to 1; the negated comparison also catches NaN.
  if (!(devicePixelRatio > 0)) devicePixelRatio = 1.0;
  std::map<std::string_view, QImage> images;
  for (const PictureSpec& spec : PictureCatalog()) {
    QImage image;
    if (spec.hoverOf.empty()) {
      const auto drawer = Drawers().find(spec.name);
      // Names the drawers do not know are left out of the store.
      if (drawer == Drawers().end()) continue;
      image = Draw(spec, drawer->second, devicePixelRatio);
    } else {
      const auto normal = images.find(spec.hoverOf);
      // A hover entry is built only if its normal picture came earlier in the catalog; otherwise
      // it is skipped.
      if (normal == images.end()) continue;
      image = HoverOf(normal->second, spec, spec.hoverOf, devicePixelRatio);
    }
    // The QImage copy is kept so later hover entries can derive from it.
    images.emplace(spec.name, image);
    pictures_.emplace(std::string(spec.name), QPixmap::fromImage(image));
  }
}

QPixmap PictureStore::Picture(std::string_view name) const {
  const auto found = pictures_.find(name);
  // Unknown names give a null pixmap rather than an error.
  return found == pictures_.end() ? QPixmap() : found->second;
}

bool PictureStore::Contains(std::string_view name) const { return pictures_.find(name) != pictures_.end(); }

std::vector<std::string> PictureStore::Names() const {
  // The names come out in the map's iteration order.
  std::vector<std::string> names;
  names.reserve(pictures_.size());
  for (const auto& entry : pictures_) names.push_back(entry.first);
  return names;
}

const PictureStore& Pictures() {
  // Built on the first call with the primary screen's ratio, or 1 without a screen; later screen
  // changes do not rebuild it. That first call must follow the application object's creation,
  // since the store makes pixmaps.
  static const PictureStore store([] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
  }());
  return store;
}

QPixmap Picture(std::string_view name) { return Pictures().Picture(name); }

}  // namespace veltrix::window
