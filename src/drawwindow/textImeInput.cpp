#include "drawwindow/textImeInput.h"

#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "core/TrueCnvs.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/textTool.h"
#include "drawwindow/windowAccess.h"
#include "text/fontTextEditor.h"

namespace vg {

namespace {

// The input method's attribute of a character: being typed, or the clause being converted.
constexpr Byte kImeAttrInput = 0, kImeAttrTargetConverted = 1;

std::vector<Byte> imeAttributes(std::size_t n, const std::vector<SImeSpan>& spans) {
  std::vector<Byte> a(n, kImeAttrInput);
  for (const SImeSpan& s : spans) {
    if (!s.target) continue;
    for (Integer i = std::max(s.start, 0); i < s.start + s.length && std::size_t(i) < n; ++i)
      a[std::size_t(i)] = kImeAttrTargetConverted;
  }
  return a;
}

// The clause starts as 32-bit offsets, closed by the length.
std::vector<Byte> imeClauses(std::size_t n, const std::vector<SImeSpan>& spans) {
  std::vector<std::int32_t> at{0};
  for (const SImeSpan& s : spans)
    if (s.start > at.back() && std::size_t(s.start) < n) at.push_back(s.start);
  at.push_back(std::int32_t(n));
  std::vector<Byte> b(at.size() * 4);
  std::memcpy(b.data(), at.data(), b.size());
  return b;
}

QPoint viewPoint(const TDrawInput& w, TPoint APaper) {
  const TPoint v = w.window().geometry().PaperPos2ViewPos(APaper, 0);
  return {v.x, v.y};
}

// The four corners of a paper rectangle on the view (turned and mirrored views included).
QPolygon viewPolygon(const TDrawInput& w, const sRect& r) {
  return QPolygon({viewPoint(w, {r.x0, r.y0}), viewPoint(w, {r.x1, r.y0}),
                   viewPoint(w, {r.x1, r.y1}), viewPoint(w, {r.x0, r.y1})});
}

QColor overlayGrey() { return QColor(kTextOverlayGrey, kTextOverlayGrey, kTextOverlayGrey); }

}  // namespace

bool textInputMethod(TDrawInput& w, const std::u16string& APreedit,
                     const std::vector<SImeSpan>& ASpans, const std::u16string& ACommit) {
  TFontTextEditor* ed = textEditorOf(w);
  if (ed == nullptr) return false;
  const bool prepared = ed->checkImePrepared();
  if (!ACommit.empty()) {
    if (!prepared) ed->startIME();
    // The commit replaces the composition as one undo step; no characters echo it here.
    ed->inputIME(ACommit);
    ed->endIME(0, std::u16string());
    if (!APreedit.empty()) ed->startIME();
  } else if (APreedit.empty()) {
    if (!prepared) return true;
    // A composition taken back.
    ed->inputIME(std::u16string());
    ed->endIME();
  } else if (!prepared) {
    ed->startIME();
  }
  if (!APreedit.empty()) {
    ed->editImeProperty(imeAttributes(APreedit.size(), ASpans), imeClauses(APreedit.size(), ASpans),
                        std::u16string());
    ed->inputIME(APreedit);
  }
  redrawTextEdit(w);
  if (QGuiApplication::instance() != nullptr)
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
  return true;
}

QRect textImeCursorRectangle(const TDrawInput& w) {
  const TFontTextEditor* ed = textEditorOf(w);
  if (ed == nullptr) return {};
  TPoint p;
  if (ed->getImeCandidatePos(p)) return QRect(viewPoint(w, p), QSize(1, 1));
  TPoint s, e;
  ed->getCaretPos(s, e);
  return QRect(viewPoint(w, s), viewPoint(w, e)).normalized();
}

// The composition font the input method is told: 16 points. It has no vertical form: a QFont
// carries no writing direction or escapement and no input-method query asks for one, so the
// input method's own window stays horizontal; a vertical text's composition is written down its
// column in place by the editor, like the text around it.
QFont textImeFont() {
  QFont f;
  f.setPointSize(16);
  return f;
}

void closeImeWindow(TDrawInput& w) {
  if (TFontTextEditor* ed = textEditorOf(w); ed != nullptr && ed->checkImePrepared()) {
    ed->forceEndIME();
    redrawTextEdit(w);
  }
  // The input method drops its composition: the text has it already.
  if (QGuiApplication::instance() != nullptr) QGuiApplication::inputMethod()->reset();
}

void changeImmCompositionFont(TDrawInput& w, bool AVert) {
  w.FText.FImeVertical = AVert;
  if (QGuiApplication::instance() != nullptr) QGuiApplication::inputMethod()->update(Qt::ImFont);
}

void setTextInputMethodEnabled(TDrawInput& w, bool AOn) {
  QWidget* c = w.window().canvasWidget();
  if (c == nullptr) return;
  c->setAttribute(Qt::WA_InputMethodEnabled, AOn);
  if (QGuiApplication::instance() != nullptr) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

void drawCaret(TDrawInput& w) {
  const TFontTextEditor* ed = textEditorOf(w);
  bool& shown = w.FText.FCaretShown;
  if (ed == nullptr) {
    shown = false;
    return;
  }
  if (!shown && !ed->canDrawCaret()) return;
  shown = !shown;
  TDrawWindowAccess::Repaint(w.window());
}

void drawTextOverlays(TDrawInput& w, TMTC& AImage) {
  TFontTextEditor* ed = textEditorOf(w);
  if (ed == nullptr || w.window().m_eventPlaying || !AImage.isEnable()) return;
  QImage frame(reinterpret_cast<uchar*>(AImage.seekPixel(0, 0)), AImage.Width(), AImage.Height(),
               qsizetype(AImage.Width()) * qsizetype(sizeof(sBGRA)), QImage::Format_RGB32);
  QPainter p(&frame);
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  // The selected characters as one area.
  std::vector<sRect> rects;
  ed->getSelectRect(rects);
  if (!rects.empty()) {
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    for (const sRect& r : rects) area.addPolygon(viewPolygon(w, r));
    p.fillPath(area.simplified(), overlayGrey());
  }
  // The clause underlines, at least 2 paper pixels high.
  for (SImeClause c : ed->getImeClauseLine()) {
    c.rect.y1 = std::max(c.rect.y1, c.rect.y0 + 2);
    p.setBrush(QColor(c.col.r, c.col.g, c.col.b));
    p.drawPolygon(viewPolygon(w, c.rect));
  }
  // The frame around the text.
  const sRect d = ed->FDisplayRect;
  if (d.x1 != d.x0 || d.y1 != d.y0) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(overlayGrey(), 1));
    p.drawPolygon(viewPolygon(w, {d.x0 - 8, d.y0 - 8, d.x1 + 8, d.y1 + 8}));
  }
  // The caret.
  if (w.FText.FCaretShown && ed->canDrawCaret()) {
    TPoint s, e;
    ed->getCaretPos(s, e);
    p.setPen(QPen(overlayGrey(), 2));
    p.drawLine(viewPoint(w, s), viewPoint(w, e));
  }
}

}  // namespace vg
