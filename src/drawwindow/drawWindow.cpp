/*
 * Runs one drawing window around its document: it builds the canvas, scroll bars and menu, owns
 * the paper, the view and the background merge thread, and turns zoom, scroll and edit requests
 * into pictures. An edit is shown at once through UpdatePaperView, then StartMergeThread hands the
 * changed rectangle to the thread, which posts levelReady back to this thread to redraw from
 * merged levels; during event playback the merge runs in place. Painting copies the view image
 * into a composition image, adds the overlays there and draws that on the canvas. The thread must
 * be stopped or destroyed before the paper it works on goes.
 */
#include "drawwindow/drawWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <utility>

#include "brush/pixelSetters.h"
#include "drawwindow/brushGhost.h"
#include "drawwindow/paintWindowAdapter.h"
#include "drawwindow/rulerDialogHooks.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/textImeInput.h"
#include "drawwindow/eventPlayback.h"
#include "platform/warning.h"

namespace vg {

namespace {

// Serves as the height of the horizontal bar, the width of the vertical one and both sides of the
// size grip, so the three meet exactly at the corner.
constexpr Integer kBarThickness = 16;

// The popup menu's items: caption and tag (the transform mode).
struct STransformItem {
  const char* caption;
  eTransformMode tag;
};
// clang-format off
constexpr STransformItem kTransformItems[] = {
    {"拡大縮小", tmScale},       {"回転", tmRotate},         {"斜め", tmSkew},
    {"遠近感", tmPerspective},   {"自由な形", tmDistort},    {"自由変形", tmFreeTransform},
};
// clang-format on

// The composition image area above which its rows are written past the caches.
constexpr std::int64_t kStreamedCopyBytes = std::int64_t(4) << 20;

sBox toBox(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// d[i] := s[i] with alpha 255, in one pass over the row: sixteen pixels a step where the
// processor has SSE2 (the loads of a step before its stores), the rest one at a time. With
// stream, the stores of the steps bypass the cache (for areas larger than it: a store that
// would first read its line back costs a third more memory traffic); the caller then fences.
void copyRowOpaque(Cardinal* d, const Cardinal* s, Integer n, bool stream) {
  // The loops below share i, each going on where the one before stopped. An aligned row of 37
  // pixels takes two steps of 16 and leaves 5 for the last loop; n of zero or less writes nothing.
  Integer i = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  if (stream) {
    // Streaming stores need 16-byte aligned destinations.
    for (; i < n && (reinterpret_cast<std::uintptr_t>(d + i) & 15) != 0; ++i)
      d[i] = s[i] | 0xFF000000u;
    // Each step moves 64 bytes, so a destination aligned by the loop above stays aligned to the
    // end.
    for (; i + 16 <= n; i += 16) {
      const __m128i* p = reinterpret_cast<const __m128i*>(s + i);
      const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
      const __m128i c = _mm_loadu_si128(p + 2), e = _mm_loadu_si128(p + 3);
      __m128i* q = reinterpret_cast<__m128i*>(d + i);
      _mm_stream_si128(q, _mm_or_si128(a, alpha));
      _mm_stream_si128(q + 1, _mm_or_si128(b, alpha));
      _mm_stream_si128(q + 2, _mm_or_si128(c, alpha));
      _mm_stream_si128(q + 3, _mm_or_si128(e, alpha));
    }
  }
  // After the streaming loop fewer than 16 pixels are left, so this loop does work only when
  // stream is false.
  for (; i + 16 <= n; i += 16) {
    const __m128i* p = reinterpret_cast<const __m128i*>(s + i);
    const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
    const __m128i c = _mm_loadu_si128(p + 2), e = _mm_loadu_si128(p + 3);
    __m128i* q = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(q, _mm_or_si128(a, alpha));
    _mm_storeu_si128(q + 1, _mm_or_si128(b, alpha));
    _mm_storeu_si128(q + 2, _mm_or_si128(c, alpha));
    _mm_storeu_si128(q + 3, _mm_or_si128(e, alpha));
  }
#else
  (void)stream;
#endif
  for (; i < n; ++i) d[i] = s[i] | 0xFF000000u;
}

}  // namespace

// The window as its document's owner: its replay and the stroke the user draws with.
class TWindowPaperOwner final : public IPaperOwner {
 public:
  explicit TWindowPaperOwner(TDrawWindow& w) : FWindow(w) {}
  bool isEventPlaying() const override { return FWindow.m_eventPlaying; }
  eEventType eventType() const override {
    // Without a playback object for this window the answer falls back to evtZVS, so callers need
    // no null check.
    const TEventPlayback* p = TEventPlayback::of(FWindow);
    return p != nullptr ? p->eventType : evtZVS;
  }
  // The stroke of a legacy replay.
  TStroke* eventStroke() const override {
    const TEventPlayback* p = TEventPlayback::of(FWindow);
    return p != nullptr ? p->eventStroke.get() : nullptr;
  }
  // The palette's stroke; a window without a palette keeps the one its document was given.
  TStroke* toolStroke() const override {
    if (TStroke* s = FWindow.palette().stroke()) return s;
    return FWindow.FPaper != nullptr ? FWindow.FPaper->ActiveStroke() : nullptr;
  }
  CPenRender* penRender() const override { return FWindow.palette().penRender(); }
  CPenRender5* penRender5() const override { return FWindow.palette().penRender5(); }
  // The palette's view of the saved selections is redrawn whole.
  void updateMaskView(Integer) override {
    // FInput is null until the window's constructor has finished its last step, and again while
    // the destructor runs.
    if (FWindow.FInput != nullptr) FWindow.FInput->palette().UpdateMaskView();
  }

 private:
  TDrawWindow& FWindow;
};

// The canvas: the client area the view is painted into.
class TDrawCanvas final : public QWidget {
 public:
  explicit TDrawCanvas(TDrawWindow& w) : QWidget(&w), FWindow(w) {
    // Qt then does not erase the background before a paint, so the exposed pixels come from
    // displayClientView alone.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Moves are wanted with no button down as well; without tracking Qt reports them only during a
    // press.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  bool event(QEvent* e) override {
    // The input side has the first say. What it does not take goes on to QWidget, which is also
    // what calls paintEvent and resizeEvent below.
    if (FWindow.FInput != nullptr && FWindow.FInput->canvasEvent(e)) return true;
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent* e) override {
    // Raised by StopMergeThread while it waits for the merge thread; a paint arriving in that time
    // draws nothing.
    if (FWindow.FThroughWMPaint) return;
    QPainter p(this);
    FWindow.displayClientView(p, toBox(e->rect()));
  }
  void resizeEvent(QResizeEvent*) override { FWindow.FormResize(); }

 private:
  TDrawWindow& FWindow;
};

// The client area under the canvas and the scroll bars: it paints the corner between them.
// Its size is what it wants: arranging the windows (cascade) moves a fitted window without
// shrinking it.
class TDrawClient final : public QWidget {
 public:
  explicit TDrawClient(TDrawWindow& w) : QWidget(&w), FWindow(w) {}
  // The fixed size answers only while the client has no area yet.
  QSize sizeHint() const override { return width() > 0 && height() > 0 ? size() : QSize(320, 240); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    FWindow.paintScrollCorner(p);
  }

 private:
  TDrawWindow& FWindow;
};

// ---------------------------------------------------------------------------------------
// Creation and destruction

TDrawWindow::TDrawWindow(SDrawWindowLinks ALinks, QWidget* AParent)
    : QMdiSubWindow(AParent),
      FLinks(ALinks),
      FVRAMImage(std::make_unique<TMTC>()),
      FRulerImage(std::make_unique<TMTC>()),
      FThreadUpdateEvent(std::make_shared<TThreadEvent>(true)),
      FPaintWindow(std::make_unique<TPaperPaintWindow>(FPaper)),
      FPaperOwner(std::make_unique<TWindowPaperOwner>(*this)) {
  // Closing only hides the window; whoever owns the object must delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAcceptDrops(true);
  // setWidget gives the client to the subwindow. The canvas, bars and grip become children of the
  // client and share its coordinates.
  auto* client = new TDrawClient(*this);
  setWidget(client);
  FCanvas = new TDrawCanvas(*this);
  FCanvas->setParent(client);
  HorzScrollBar = new QScrollBar(Qt::Horizontal, client);
  VertScrollBar = new QScrollBar(Qt::Vertical, client);
  // The bars stay hidden until updateViewport applies the profile's scroll bar setting.
  HorzScrollBar->hide();
  VertScrollBar->hide();
  HorzScrollBar->setFocusPolicy(Qt::NoFocus);
  VertScrollBar->setFocusPolicy(Qt::NoFocus);
  QObject::connect(HorzScrollBar, &QScrollBar::valueChanged, client,
                   [this](int v) { scrolled(true, v); });
  QObject::connect(VertScrollBar, &QScrollBar::valueChanged, client,
                   [this](int v) { scrolled(false, v); });
  FSizeGrip = new QSizeGrip(client);
  FSizeGrip->hide();
  FPopupTransformMenu = new QMenu(this);
  for (const STransformItem& item : kTransformItems) {
    QAction* a = FPopupTransformMenu->addAction(QString::fromUtf8(item.caption));
    // The mode travels in the action's data: PopupTransformMenuPopup compares it with the current
    // mode and the triggered handler passes it on.
    a->setData(static_cast<int>(item.tag));
    a->setCheckable(true);
  }
  QObject::connect(FPopupTransformMenu, &QMenu::aboutToShow, this,
                   [this] { PopupTransformMenuPopup(tools().transformMode()); });
  QObject::connect(FPopupTransformMenu, &QMenu::triggered, this,
                   [this](QAction* a) { PopupTransformMenuClick(a->data().toInt()); });
  // The profile sets the master switch, and restoreSmoothZoom copies it into the switch that is in
  // effect.
  FView.m_bMasterSmoothZoom = FLinks.profile.useZoomAntialias;
  restoreSmoothZoom();
  // Runs before FInput exists, so a failed allocation here is reported by the shell's own warning.
  setupPosList(10);
  FCanvas->installEventFilter(this);
  QObject::connect(this, &QMdiSubWindow::windowStateChanged, this,
                   [this](Qt::WindowStates o, Qt::WindowStates n) { windowStateChanged(o, n); });
  // Made last, because it receives this window by reference and should find the widgets and the
  // view in place. Methods that can run earlier test FInput for null.
  FInput = std::make_unique<TDrawInput>(*this);
}

TDrawWindow::~TDrawWindow() {
  // The subwindow's own destructor still reports a state change; this object is gone by then.
  QObject::disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
  // The input side goes first; from here on the null tests on FInput keep the later steps away
  // from it.
  FInput.reset();
  updateCaption(true);
  PaperChangeReadyState(false);
  if (FPaper != nullptr) {
    posNum = 0;
    FPosList.clear();
    // The thread ends before the view and the paper are released, since it merges that paper's
    // images.
    FMergeThread.reset();
    FView.setPaper(nullptr);
    FPaper.reset();
    mainWindow().UpdateEnable(false);
  }
  // A thread can exist without a document, as after AttachPaper with null, so it is dropped here
  // too; a second reset does nothing.
  FMergeThread.reset();
  // The tool stroke forgets this window's document when it was bound to it last.
  if (TStroke* stroke = palette().stroke();
      stroke && stroke->penSurface().window == FPaintWindow.get())
    bindPaintWindow(*stroke, nullptr);
  // The canvas goes while this window is whole: the events its own end brings (hide, leave)
  // look at the window.
  delete std::exchange(FCanvas, nullptr);
}

QWidget* TDrawWindow::canvasWidget() const { return FCanvas; }

std::unique_lock<std::recursive_mutex> TDrawWindow::editLock() const {
  // With no document the caller still gets a held lock, on one mutex shared by such windows. The
  // mutexes are recursive, so one thread may nest its locks. A lock taken on a document must be
  // released before that document is destroyed.
  static std::recursive_mutex none;
  return std::unique_lock<std::recursive_mutex>(FPaper != nullptr ? FPaper->CompositeLock() : none);
}

// ---------------------------------------------------------------------------------------
// The document

void TDrawWindow::setMainTone(const IEventToneSource* tone) { FPaintWindow->setMainTone(tone); }

// Creates only what is missing, so it may be called again. AttachPaper relies on this: it has set
// the paper already and needs just the thread.
bool TDrawWindow::CreateEmptyPaper() {
  if (FPaper == nullptr) {
    FPaper = std::make_unique<TPaper>(FPaperOwner.get(), palette().layerPreviewMax(),
                                      palette().maskPreviewMax(), nullptr, 0, FLinks.settings);
    FPaper->setPaintWindow(FPaintWindow.get());
    FPaper->setThreadUpdateEvent(FThreadUpdateEvent);
    FView.setPaper(FPaper.get());
  }
  if (FMergeThread == nullptr) {
    SMergeWindowLink link;
    // Work from the merge thread is queued to the thread this window lives in, so widgets are not
    // touched from outside it. Qt discards calls still queued when the window is destroyed.
    link.post = [this](std::function<void()> fn) {
      QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
    };
    link.isEventPlaying = [this] { return m_eventPlaying.load(); };
    link.levelReady = [this](Integer l, bool v) { levelReady(l, v); };
    // A finished pass refreshes the palette: the paper size when the thread reports a resize
    // preview, otherwise only the navigator. The pointers are tested because the document may have
    // gone before a queued call runs.
    link.passDone = [this] {
      if (FMergeThread != nullptr && FMergeThread->takeResizePreview() && FPaper != nullptr)
        palette().SetDisplaySize(this, FPaper->PaperSize().x, FPaper->PaperSize().y);
      else
        palette().UpdateNavigatorView();
    };
    FMergeThread = std::make_unique<TUpdateMergedImageThread>(std::move(link), FThreadUpdateEvent,
                                                              mergeDocumentOf(*FPaper));
  }
  return FPaper != nullptr && FMergeThread != nullptr;
}

bool TDrawWindow::CreateNewPaper(const std::string& AFileName, Integer AWidth, Integer AHeight,
                                 Integer ADPI, bool ACanvasTransparent, bool ALayerTransparent) {
  // A document the window still holds goes first: the new one is made on an empty document,
  // never added to the old one's layers.
  if (FPaper != nullptr) DeletePaper();
  const bool ok = CreateEmptyPaper();
  if (!ok) return false;
  FPaper->setActiveStroke(palette().stroke());
  FPaper->startPaintMode();
  FPaper->eventEditCreate(AFileName, FPaper->FlowImage(), AWidth, AHeight, ADPI, ACanvasTransparent,
                          ALayerTransparent);
  FPaper->setInitialtRuler(1);
  // CreateEmptyPaper gave this paper to the view before eventEditCreate had set it up, so it is
  // handed over again now.
  FView.setPaper(FPaper.get());
  // The palette is told last, when it can already read a complete document.
  PaperChangeReadyState(true);
  return ok;
}

bool TDrawWindow::EditRulerName() { return FPaper != nullptr && editActiveRulerName(*FPaper); }

bool TDrawWindow::EditRulerOption() {
  if (FPaper == nullptr) return false;
  // The callback redraws the canvas when the dialog asks for it; it tests FCanvas because the
  // destructor clears that pointer.
  return editActiveRulerOption(*FPaper, FRulerEditing, [this] {
    if (FCanvas != nullptr) FCanvas->update();
  });
}

// Takes ownership of the paper. Null leaves the window without a document, while an existing merge
// thread is kept for the next one.
void TDrawWindow::AttachPaper(std::unique_ptr<TPaper> APaper) {
  // The assignment below destroys the old paper, so merging has to stop and the view has to let go
  // of it first.
  if (FMergeThread != nullptr) StopMergeThread();
  FView.setPaper(nullptr);
  FPaper = std::move(APaper);
  if (FPaper == nullptr) return;
  FPaper->setOwner(FPaperOwner.get());
  FPaper->setPaintWindow(FPaintWindow.get());
  FPaper->setThreadUpdateEvent(FThreadUpdateEvent);
  FView.setPaper(FPaper.get());
  if (FMergeThread != nullptr)
    FMergeThread->SetPaper(mergeDocumentOf(*FPaper));
  else
    CreateEmptyPaper();
}

void TDrawWindow::UpdateFirstView() {
  if (FPaper != nullptr) {
    FPaper->setModified(false);
    FView.setPaper(FPaper.get());
  }
  // Marks the levels as merged, so the first drawing goes straight to the picture and does not
  // wait for a merge pass.
  SetAllDoneMerge(true);
  MoveToCenter();
  updateCaption(false);
  updateViewport();
  const sBox last = mainWindow().lastWindowBounds();
  // Without usable stored bounds, or when the window is not in its normal state, the size is
  // fitted to the document instead.
  if (!normalState() || last.w <= 0 || last.h <= 0) {
    formSizeCorrect(true, false);
  } else {
    sBox b = last;
    if (mainWindow().mdiChildCount() > 1) {
      // Cascades a further window: stored bounds at (100, 80) put it at (124, 104). The shifted
      // position is stored for the next window to start from.
      b.x += 24;
      b.y += 24;
      mainWindow().storeLastWindowPos(b.pos());
    }
    setGeometry(b.x, b.y, b.w, b.h);
    FCalcFormSize = true;
  }
  ZoomAuto(false, false, true);
  // Comes after ZoomAuto, whose view change can set new scroll ranges; the middle is taken from
  // the final ones.
  initScrollPos();
  FormActivate();
}

// Answers true on both paths, also when there was nothing to delete. The palette is detached
// before the document goes, and the thread goes before the paper it merges.
bool TDrawWindow::DeletePaper() {
  updateCaption(true);
  PaperChangeReadyState(false);
  if (FPaper == nullptr) return true;
  posNum = 0;
  FPosList.clear();
  FMergeThread.reset();
  FView.setPaper(nullptr);
  FPaper.reset();
  // With no paper left to draw, the view image is cleared, so a later paint does not show the old
  // document.
  FView.paperViewImage().fillAll(FView.colors().background);
  return true;
}

// ---------------------------------------------------------------------------------------
// Merge thread

void TDrawWindow::StartMergeThread(const sRect* AUpdatePaperRect, bool AUpdateList, bool) {
  if (FPaper == nullptr) return;
  // A replay merges here and now, so the next replayed event finds the images up to date.
  if (m_eventPlaying) {
    if (AUpdatePaperRect != nullptr) {
      // Turns corners into position and size: x0 = 10 and x1 = 30 give a width of 20. A null
      // rectangle takes the other branch and is passed on as null.
      const sBox b{AUpdatePaperRect->x0, AUpdatePaperRect->y0,
                   AUpdatePaperRect->x1 - AUpdatePaperRect->x0,
                   AUpdatePaperRect->y1 - AUpdatePaperRect->y0};
      FPaper->UpdateMergedImages(&b);
    } else {
      FPaper->UpdateMergedImages(nullptr);
    }
    if (AUpdateList) palette().UpdateLists();
    return;
  }
  if (FMergeThread == nullptr) return;
  FMergeThread->SetUpdatePaperRect(AUpdatePaperRect);
  const Integer L = GetImageIndex();
  const TViewGeometry& g = FView.geometry();
  // Tells the thread which part of the paper is visible at the level on show, in paper pixels.
  FMergeThread->SetMergedMipmapRect(
      g.ViewBox2PaperBox({0, 0, g.FViewportSize.x, g.FViewportSize.y}, L), L);
  // The levels are marked as not merged before the start flag is set. The other way round, a level
  // the thread finished quickly could be marked as pending again.
  SetAllDoneMerge(false);
  FMergeThread->SetStartMergeFlag();
  if (AUpdateList) palette().UpdateLists();
}

void TDrawWindow::StopMergeThread() {
  if (FMergeThread == nullptr) return;
  // The order matters: the waiting job is withdrawn first, so the thread does not begin it, and
  // then the stop flag breaks off a merge that is already running.
  FMergeThread->ResetStartMergeFlag();
  FThroughWMPaint = true;
  if (FPaper != nullptr) FPaper->SetStopMergeFlag(true);
  // No event loop here: the thread never waits for this thread, and its queued calls of the
  // withdrawn job do nothing.
  while (!FThreadUpdateEvent->WaitFor(5)) {
  }
  // Lowered only after the thread has signalled that it is idle; left up, it would break off the
  // next merge as well.
  if (FPaper != nullptr) FPaper->SetStopMergeFlag(false);
  FThroughWMPaint = false;
}

void TDrawWindow::SetThreadViewIndex() {
  // The level is passed on only if the thread becomes idle within the short wait; otherwise this
  // call changes nothing.
  if (FMergeThread != nullptr && FThreadUpdateEvent->WaitFor(10))
    FMergeThread->SetViewMipmapIndex(GetImageIndex());
}

void TDrawWindow::SetThreadUpdateMode(TThreadUpdateMode AMode) {
  if (FMergeThread != nullptr) FMergeThread->SetUpdateMode(AMode);
}

void TDrawWindow::setDoneMerge(Integer AIndex, bool AValue) {
  if (FMergeThread != nullptr) FMergeThread->setDoneMerge(AIndex, AValue);
}

void TDrawWindow::SetAllDoneMerge(bool AValue) {
  if (FMergeThread != nullptr) FMergeThread->SetAllDoneMerge(AValue);
}

bool TDrawWindow::getDoneMerge(Integer AIndex) const {
  // Without a merge thread the levels count as merged, so callers draw directly and do not wait
  // for a thread that is not there.
  return FMergeThread == nullptr || FMergeThread->getDoneMerge(AIndex);
}

void TDrawWindow::levelReady(Integer ALevel, bool AViewPass) {
  if (FPaper == nullptr || FMergeThread == nullptr) return;
  // With level 2 on show, (2, true) redraws at once, (1, true) and (1, false) do nothing, and (2,
  // false) or (-1, false) redraw only if a view update was asked for. The level is tested first,
  // so a report for another level does not use up that request.
  if (AViewPass) {
    if (ALevel != GetImageIndex()) return;
  } else {
    if (ALevel != -1 && ALevel != GetImageIndex()) return;
    if (!FMergeThread->takeUpdateViewFlag()) return;
  }
  BltPaperView(nullptr);
  Repaint();
}

// ---------------------------------------------------------------------------------------
// View

void TDrawWindow::applyViewChange(bool alt, bool update) {
  // With alt the window is first fitted to the new zoom, so the centre below is clamped against
  // the final size.
  if (alt && normalState()) formSizeCorrect(false, false);
  // The level now on show may still be unmerged; the flag makes levelReady draw it again once it
  // is done.
  if (!getDoneMerge(GetImageIndex()) && FMergeThread != nullptr) FMergeThread->SetUpdateViewFlag();
  TViewGeometry& g = FView.geometry();
  g.clampViewCenter();
  g.adjustViewCenter();
  updateViewport();
  palette().SetDisplayCenter(g.GetViewCenterPaperPos());
  palette().SetDisplayScale(g.GetZoomLevel());
  updateCaption(false);
  // The brush ghost belongs to the old view, so it is hidden while the picture is rebuilt and
  // drawn again at the remembered cursor at the end.
  const bool ghost = FGhostVis && FLinks.profile.BrushGhost;
  FGhostVis = false;
  SetThreadViewIndex();
  // With update false the picture is left as it is and the caller has to redraw.
  if (update) {
    BltPaperView(nullptr);
    Repaint();
  }
  if (ghost) DrawBrushGhost(FGhostCursor.x, FGhostCursor.y, false);
}

void TDrawWindow::ZoomIn(bool alt, Integer cx, Integer cy) {
  // A false answer from the geometry leaves caption, palette and picture untouched.
  if (geometry().ZoomIn(cx, cy)) applyViewChange(alt, true);
}

void TDrawWindow::ZoomOut(bool alt, Integer cx, Integer cy) {
  if (geometry().ZoomOut(cx, cy)) applyViewChange(alt, true);
}

void TDrawWindow::ZoomReset(bool alt) {
  geometry().ZoomReset();
  applyViewChange(alt, true);
}

bool TDrawWindow::ZoomAuto(bool alt, bool zin, bool AUpdateView) {
  const std::optional<Integer> s = geometry().ZoomAutoScale(zin);
  // No scale means there is nothing to fit: the zoom stays and the caller learns it from the false
  // answer.
  if (!s) return false;
  ChangeZoom(*s, alt, AUpdateView);
  return true;
}

bool TDrawWindow::CanZoomAuto() const { return canChangeView() && FView.geometry().CanZoomAuto(); }

bool TDrawWindow::CheckZoomAuto() const {
  // Bit 0 turns automatic sizing on and bit 1 limits it to event playback: 0 and 2 answer false, 1
  // answers true, and 3 answers true only while events play.
  const Cardinal f = FLinks.profile.EnbAutoSize;
  if ((f & 1) == 0) return false;
  if ((f & 2) != 0 && !m_eventPlaying) return false;
  return true;
}

void TDrawWindow::ChangeZoom(Integer AScale, bool alt, bool AUpdateView) {
  geometry().ChangeZoom(AScale);
  applyViewChange(alt, AUpdateView);
}

// Changes the geometry only, like the flip and the centring below; the caller has to bring the
// picture up to date.
void TDrawWindow::SetViewDegree(Single ADegree) { geometry().SetViewDegree(ADegree); }

void TDrawWindow::SetViewFlipHorizontal(bool AValue) { geometry().SetViewFlipHorizontal(AValue); }

void TDrawWindow::MoveToCenter() { geometry().MoveToCenter(); }

void TDrawWindow::BeginZoom() {
  FDrawWindowState |= stateBit(stZoom);
  // FGesture is shared with the rotation and is on while either of the two is running.
  FView.FGesture = true;
}

void TDrawWindow::EndZoom() {
  FDrawWindowState &= ~stateBit(stZoom);
  // A rotation may still be going on, so the flag goes out only when its state bit is clear too;
  // zoom and rotation can therefore end in either order.
  FView.FGesture = (FDrawWindowState & stateBit(stRotate)) != 0;
  BltPaperView(nullptr);
  Repaint();
}

void TDrawWindow::BeginRotate() {
  FDrawWindowState |= stateBit(stRotate);
  FView.FGesture = true;
}

void TDrawWindow::EndRotate() {
  FDrawWindowState &= ~stateBit(stRotate);
  FView.FGesture = (FDrawWindowState & stateBit(stZoom)) != 0;
  BltPaperView(nullptr);
  Repaint();
}

bool TDrawWindow::switchSmoothZoom(bool sw) {
  const bool old = FView.m_bSmoothZoom;
  // Compared with both switches, because disableSmoothZoom clears only the one in effect. With the
  // master on and that one off, switching on still has to redraw.
  const bool differs = sw != FView.m_bMasterSmoothZoom || sw != FView.m_bSmoothZoom;
  FView.m_bMasterSmoothZoom = FView.m_bSmoothZoom = sw;
  if (differs) UpdateView();
  // Answers the setting that was in effect before the call, not the master setting.
  return old;
}

bool TDrawWindow::restoreSmoothZoom() {
  FView.m_bSmoothZoom = FView.m_bMasterSmoothZoom;
  return FView.m_bSmoothZoom;
}

// Turns smoothing off until restoreSmoothZoom brings the master setting back; nothing is redrawn
// here.
void TDrawWindow::disableSmoothZoom() { FView.m_bSmoothZoom = false; }

void TDrawWindow::updateViewport() {
  QWidget* client = widget();
  const sSize cs{client->width(), client->height()};
  const bool bars = FLinks.profile.showScrollBar;
  FViewportSetup = FView.geometry().viewportSetup(cs, bars, kBarThickness, kBarThickness);
  const sSize vp = FViewportSetup.viewport;
  // The view gets its new size before the canvas does, because resizing the canvas can call
  // FormResize, which draws into the view and comes back here. That inner call finds the sizes
  // settled, so it ends there.
  FView.resize(cs, vp);
  // The viewport can come out below zero when the client is smaller than the bars, hence the lower
  // bound.
  FCanvas->setGeometry(0, 0, std::max(vp.x, 0), std::max(vp.y, 0));
  HorzScrollBar->setVisible(bars);
  VertScrollBar->setVisible(bars);
  const bool grip = bars && palette().materialWindow() != this;
  // The material window gets no grip, even with its bars shown.
  FSizeGrip->setVisible(grip);
  if (bars) {
    HorzScrollBar->setGeometry(0, vp.y, std::max(vp.x, 0), kBarThickness);
    VertScrollBar->setGeometry(vp.x, 0, kBarThickness, std::max(vp.y, 0));
    FSizeGrip->setGeometry(vp.x, vp.y, kBarThickness, kBarThickness);
  }
  if (FPaper == nullptr) return;
  // Setting range and value makes the bars emit valueChanged; the flag keeps scrolled from taking
  // that for a scroll by the user.
  FInScrollUpdate = true;
  auto apply = [](QScrollBar* b, const SScrollBarSetup& s) {
    // Max counts the whole length, while Qt wants the last start position of the page: 0 to 1000
    // with a page of 300 becomes 0 to 700. The range comes before the value, because Qt clamps the
    // value to it.
    b->setRange(s.Min, std::max(s.Min, s.Max - s.PageSize));
    b->setPageStep(s.LargeChange);
    b->setSingleStep(s.SmallChange);
    b->setValue(s.Position);
  };
  apply(HorzScrollBar, FViewportSetup.horz);
  apply(VertScrollBar, FViewportSetup.vert);
  FInScrollUpdate = false;
}

void TDrawWindow::initScrollPos() {
  FInScrollUpdate = true;
  // Centres the page: Max 1000 and a page of 300 give 350.
  HorzScrollBar->setValue((FViewportSetup.horz.Max - FViewportSetup.horz.PageSize) / 2);
  VertScrollBar->setValue((FViewportSetup.vert.Max - FViewportSetup.vert.PageSize) / 2);
  // Read back from the bars because Qt may have clamped the value. scrolled measures its shift
  // from Position, so the two must agree.
  FViewportSetup.horz.Position = HorzScrollBar->value();
  FViewportSetup.vert.Position = VertScrollBar->value();
  FInScrollUpdate = false;
}

void TDrawWindow::scrolled(bool AHorizontal, Integer APos) {
  if (FInScrollUpdate || FPaper == nullptr) return;
  SScrollBarSetup& bar = AHorizontal ? FViewportSetup.horz : FViewportSetup.vert;
  // The shift is measured from the stored position, which then moves along with it, so a repeated
  // report of the same place shifts nothing.
  const Integer shift = TViewGeometry::scrollShift(bar, APos);
  bar.Position += shift;
  if (shift == 0) return;
  if (AHorizontal)
    ShiftPaperView(shift, 0);
  else
    ShiftPaperView(0, shift);
  palette().SetDisplayCenter(geometry().GetViewCenterPaperPos());
  Repaint();
  SetThreadViewIndex();
}

void TDrawWindow::FormResize() {
  // A minimised window keeps its images and its view as they were, ready for when it is restored.
  if (isMinimized()) return;
  QWidget* client = widget();
  // The composition image only grows: 800 by 600 with a client of 700 by 650 becomes 800 by 650.
  // Shrinking the window therefore allocates nothing.
  const Integer w = std::max(client->width(), FVRAMImage->Width());
  const Integer h = std::max(client->height(), FVRAMImage->Height());
  if (w != FVRAMImage->Width() || h != FVRAMImage->Height()) FVRAMImage->Resize(w, h);
  updateViewport();
  if (FPaper != nullptr) {
    SetThreadViewIndex();
    BltPaperView(nullptr);
    Repaint();
    if (!getDoneMerge(GetImageIndex()) && FPaper->PaperSize().x > 0 && FMergeThread != nullptr)
      FMergeThread->SetUpdateViewFlag();
  } else {
    FView.paperViewImage().fillAll(FView.colors().background);
  }
  palette().SetClientSize(FView.geometry().FViewportSize);
  palette().SetDisplayCenter(geometry().GetViewCenterPaperPos());
}

// ---------------------------------------------------------------------------------------
// Painting

QWidget* TDrawWindow::canvas() const { return FCanvas; }

// Only schedules a paint: Qt joins several requests into one paintEvent, so the images must be
// ready by the time control returns to the event loop.
void TDrawWindow::Repaint() {
  ++m_repaints;
  FCanvas->update();
}

void TDrawWindow::BltPaperView(const sBox* AViewBox) {
  FView.BltPaperView(AViewBox);
  // The ruler image is rebuilt only with the whole view; a partial box keeps the existing one.
  if (AViewBox == nullptr) makeRulerImage();
  if (FInput != nullptr) FInput->UpdateAnts(AViewBox);
}

void TDrawWindow::UpdatePaperView(const sBox* AViewBox) {
  FView.UpdatePaperView(AViewBox);
  if (AViewBox == nullptr) makeRulerImage();
  if (FInput != nullptr) FInput->UpdateAnts(AViewBox);
}

void TDrawWindow::UpdateAll() {
  UpdatePaperView(nullptr);
  Repaint();
  if (FPaper != nullptr) {
    // Read after the view update and kept in a local, because StartMergeThread takes the
    // rectangle's address.
    const sRect r = FPaper->LastUpdateRect();
    StartMergeThread(&r, true, false);
  }
}

void TDrawWindow::UpdateView() {
  updateViewport();
  // A merged level is drawn now; for a pending one only the request is left, and levelReady draws
  // it when the thread delivers.
  if (getDoneMerge(GetImageIndex())) {
    BltPaperView(nullptr);
    Repaint();
  } else if (FMergeThread != nullptr) {
    FMergeThread->SetUpdateViewFlag();
  }
}

void TDrawWindow::ShiftPaperView(Integer AShiftX, Integer AShiftY) {
  if (!getDoneMerge(GetImageIndex()) && FMergeThread != nullptr) FMergeThread->SetUpdateViewFlag();
  FView.ShiftPaperView(AShiftX, AShiftY);
  makeRulerImage();
  // The ants are moved along with the picture and not rebuilt. Nothing reaches the screen until
  // the caller asks for a repaint, as scrolled does.
  if (FInput != nullptr) FInput->ShiftAnts(AShiftX, AShiftY);
}

void TDrawWindow::displayClientView(QPainter& APainter, const sBox& ABox) {
  TTC& src = FView.paperViewImage();
  // A paint can come while the view image is larger than the composition image, so room is made
  // before any row is copied.
  if (FVRAMImage->Width() < src.Width() || FVRAMImage->Height() < src.Height())
    FVRAMImage->Resize(std::max(FVRAMImage->Width(), src.Width()),
                       std::max(FVRAMImage->Height(), src.Height()));
  // The exposed box is cut to the composition image; if nothing is left, nothing is drawn.
  const Integer x0 = std::max(ABox.x, 0), y0 = std::max(ABox.y, 0);
  const Integer x1 = std::min(ABox.x + ABox.w, FVRAMImage->Width());
  const Integer y1 = std::min(ABox.y + ABox.h, FVRAMImage->Height());
  if (x1 <= x0 || y1 <= y0) return;
  // The paper view goes into the composition image one row at a time, opaque (the screen shows
  // no alpha); the overlays of the tools draw there, so the paper view stays clean.
  const Integer cx1 = std::min(x1, src.Width()), cy1 = std::min(y1, src.Height());
  // Bottom row first: the paper view's rows run bottom-up, so its memory is read in order.
  // An area larger than the caches goes past them.
  const bool stream = std::int64_t(cx1 - x0) * std::max(cy1 - y0, 0) * 4 > kStreamedCopyBytes;
  // At 4 bytes a pixel the limit is 1048576 pixels: an area of 1024 by 1024 still goes through the
  // caches, one row more does not.
  for (Integer y = cy1 - 1; y >= y0; --y)
    copyRowOpaque(reinterpret_cast<Cardinal*>(FVRAMImage->seekPixel(x0, y)),
                  reinterpret_cast<const Cardinal*>(src.seekPixel(x0, y)), cx1 - x0, stream);
#if defined(__SSE2__)
  // Streaming stores are weakly ordered; the fence completes them before the overlays and the
  // painter go on with the image.
  if (stream) _mm_sfence();
#endif
  // The overlays are laid in this order, so later ones cover earlier ones: ants, grid, rulers,
  // tool guide, text edit and, on top, the brush ghost.
  if (FInput != nullptr) FInput->DrawAnts(*FVRAMImage, ABox);
  if (FPaper != nullptr) {
    const sBox box{x0, y0, x1 - x0, y1 - y0};
    drawGrid(box);
    mixRulerImage(box);
  }
  if (FInput != nullptr) FInput->drawGuide(*FVRAMImage);
  // The text being edited: its selection, clause underlines, frame and caret.
  if (FInput != nullptr) drawTextOverlays(*FInput, *FVRAMImage);
  if (FGhostVis && FLinks.profile.BrushGhost)
    xorEllipse(*FVRAMImage, FGhostRect, kGhostColor,
               {ABox.x, ABox.y, ABox.x + ABox.w, ABox.y + ABox.h});
  // Its rows run top-down in one block: the canvas draws it as it stands, with no transform and
  // no smoothing, so that at any device pixel ratio each view pixel covers whole device pixels
  // of its own colour.
  const QImage frame(reinterpret_cast<const uchar*>(FVRAMImage->seekPixel(0, 0)),
                     FVRAMImage->Width(), FVRAMImage->Height(),
                     qsizetype(FVRAMImage->Width()) * qsizetype(sizeof(sBGRA)),
                     QImage::Format_RGB32);
  // The frame only wraps the composition image's memory, so that image must not be resized before
  // drawImage is done. Source and target use the same corner, which keeps the copy unscaled.
  const QRect area(x0, y0, x1 - x0, y1 - y0);
  APainter.save();
  // Source mode replaces the canvas pixels and does not blend with them.
  APainter.setCompositionMode(QPainter::CompositionMode_Source);
  APainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  APainter.drawImage(area.topLeft(), frame, area);
  APainter.restore();
}

void TDrawWindow::changePaperColor(Cardinal cc) {
  if (FPaper == nullptr) return;
  FPaper->EventEditPC(cc, true);
  UpdatePaperView(nullptr);
  Repaint();
  const sRect r = FPaper->LastUpdateRect();
  StartMergeThread(&r, true, false);
}

// ---------------------------------------------------------------------------------------
// Commands' frame

bool TDrawWindow::canAcceptEditCmd() const {
  // Edit commands need a document in its normal mode, with no stroke in progress and no replay
  // running.
  return FPaper != nullptr && !FStroking && !m_eventPlaying && FPaper->PaperMode() == PM_NORMAL;
}

void TDrawWindow::viewRefresh() {
  UpdatePaperView(nullptr);
  Repaint();
  if (FPaper != nullptr) {
    const sRect r = FPaper->LastUpdateRect();
    StartMergeThread(&r, true, false);
  }
}

bool TDrawWindow::setModified(bool sw) {
  if (FPaper == nullptr) return false;
  // The former state is returned so that a caller can put it back. False also stands for a window
  // without a document.
  const bool old = FPaper->Modified();
  FPaper->setModified(sw);
  updateCaption(false);
  return old;
}

void TDrawWindow::updateCaption(bool clr) {
  if (palette().materialWindow() == this) return;
  if (clr) {
    // Clearing empties the three status fields only; the window title stays.
    for (Integer i = 0; i < 3; ++i) mainWindow().outputStatusText(i, "");
    return;
  }
  if (FPaper == nullptr) return;
  const std::string name = FPaper->GetCaption();
  // Counts the windows whose documents share this caption. With two of them the other becomes (2)
  // and this one (1); a caption used once gets no number. The others are retitled on the way, so
  // their numbers follow the window that called last.
  Integer k = 1;
  for (TDrawWindow* w : mainWindow().drawWindows()) {
    if (w == this || w == nullptr || w->Paper() == nullptr || w->Paper()->GetCaption() != name)
      continue;
    ++k;
    w->FCaption = name + (w->Paper()->Modified() ? " *" : "") + " (" + std::to_string(k) + ")";
    w->setWindowTitle(QString::fromStdString(w->FCaption));
  }
  FCaption = name + (FPaper->Modified() ? " *" : "") + (k > 1 ? " (1)" : "");
  setWindowTitle(QString::fromStdString(FCaption));
  // The zoom level is a factor and the status shows per cent: 1.5 gives 150.
  mainWindow().outputStatusZoom(FView.geometry().GetZoomLevel() * 100.0f);
  mainWindow().outputStatusRot(FView.geometry().FViewDegree);
}

bool TDrawWindow::setupPosList(Integer n) {
  // The position starts over even when the list already has the right length; in that case its
  // entries stay as they are.
  posNum = 0;
  // The list has at least 4 entries: 10 gives 10, 2 gives 4. The limit is applied before the cast,
  // so a negative n cannot become a huge size.
  const auto want = static_cast<std::size_t>(std::max(n, 4));
  if (FPosList.size() == want) return true;
  try {
    FPosList.assign(want, TPoint{});
  } catch (const std::bad_alloc&) {
    // The list as it was; the user is told through the main window's box (the shell's own
    // warning before the input exists).
    if (FInput != nullptr)
      FInput->mainWindow().showWarning("例外のため続行できません");  // 64947
    else
      showWarning(u"例外のため続行できません");
    return false;
  }
  return true;
}

void TDrawWindow::PaperChangeReadyState(bool AValue) {
  if (AValue)
    palette().SetWindow(this);
  else if (palette().window() == this)
    palette().SetWindow(nullptr);
}

bool TDrawWindow::ActiveLayerIsLocked() const {
  return FPaper != nullptr && FPaper->ActiveLayerIsLocked();
}

namespace {
const CLayerData* activeLayer(const TPaper* p) {
  // Null without a document, and the layer lookup itself may find nothing, so the callers below
  // test the result before using it.
  return p != nullptr ? p->getLayer(p->ActiveLayer()) : nullptr;
}
}  // namespace

bool TDrawWindow::ActiveLayerIsLayerset() const {
  const CLayerData* l = activeLayer(FPaper.get());
  return l != nullptr && l->LayerType() == ltSetEnd;
}

bool TDrawWindow::ActiveLayerIsRasterLayer() const {
  const CLayerData* l = activeLayer(FPaper.get());
  return l != nullptr && l->LayerType() == ltRaster;
}

bool TDrawWindow::ActiveLayerIsTextLayer() const {
  const CLayerData* l = activeLayer(FPaper.get());
  return l != nullptr && l->LayerType() == ltText;
}

bool TDrawWindow::ActiveLayerHasLayerMask() const {
  const CLayerData* l = activeLayer(FPaper.get());
  return l != nullptr && l->HasLayerMask();
}

bool TDrawWindow::ActiveLayerMaskEnabled() const {
  const CLayerData* l = activeLayer(FPaper.get());
  // The enabled state counts only when there is a mask, so it is not asked for on a layer without
  // one.
  return l != nullptr && l->HasLayerMask() && l->EnabledLayerMask();
}

bool TDrawWindow::EditTargetIsLayerImage() const {
  return FPaper != nullptr && FPaper->EditMode() == emLayerImage;
}

bool TDrawWindow::EdittargetIsLayerMask() const {
  return FPaper != nullptr && FPaper->EditMode() == emLayerMask;
}

// ---------------------------------------------------------------------------------------
// Life cycle

bool TDrawWindow::FormCloseQuery() {
  // Refused outright while the view may not change or a temporary tool is hooked.
  if (!canChangeView() || (FDrawWindowState & stateBit(stHookSysMode)) != 0) return false;
  if (m_eventPlaying) {
    // A close asked for inside a replay step is carried out when the replay ends.
    FCloseAfterLastEventPlaying = _insideEventPlay;
    if (_insideEventPlay) return false;
  }
  if (FPaper == nullptr) {
    FMergeThread.reset();
    return true;
  }
  // The text edit is closed before Modified is read, so a change it leaves in the document counts
  // in the decision below.
  tools().endTextEdit();
  if (!FPaper->Modified()) {
    // With nothing to save, an open transform is dropped without a question.
    if (tools().isFreeTransform()) tools().transformEnd(false);
    StopMergeThread();
    return true;
  }
  // A locked document, or a profile in renderOrViewerMode, closes without any question even when
  // modified.
  if (!FPaper->LockedMode() && !FLinks.profile.renderOrViewerMode) {
    if (tools().isFreeTransform()) {
      const Integer r = tools().showTransformEndDialog();
      // Answer 2 keeps the window open and the transform running; 6 applies the transform, and
      // other answers drop it.
      if (r == 2) return false;
      tools().transformEnd(r == 6);
    }
    const Integer answer = tools().askSaveChanges("\"" + FPaper->Filename() + "\"");
    // Answer 2 cancels the close. After 6 the window closes only if saving succeeded, so a failed
    // save does not lose the document; other answers close without saving.
    if (answer == 2) return false;
    if (answer == 6 && !tools().doSaveAs()) return false;
  }
  StopMergeThread();
  return true;
}

void TDrawWindow::closeEvent(QCloseEvent* event) {
  // Accepting only hides the window, as WA_DeleteOnClose is off; the document stays until its
  // owner deletes it.
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

void TDrawWindow::PopupTransformMenuPopup(Integer ACurrentMode) {
  const bool open = tools().isFreeTransform();
  for (QAction* a : FPopupTransformMenu->actions()) {
    // Outside a free transform the entries are greyed and unchecked, so the menu shows no leftover
    // mode.
    a->setEnabled(open);
    a->setChecked(open && a->data().toInt() == ACurrentMode);
  }
}

void TDrawWindow::PopupTransformMenuClick(Integer ATag) { tools().setTransformMode(ATag); }

}  // namespace vg
