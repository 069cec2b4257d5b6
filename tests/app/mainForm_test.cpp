// The main window headless: drawing windows, file routing with fake readers, the window's
// document files (native through a fake writer, pictures for real), and the mends; last, the
// program's own native reader and writer.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>

#include "profile/appProfile.h"
#include "app/appStrings.h"
#include "app/mainActions.h"
#include "app/commandLine.h"
#include "app/cursorTable.h"
#include "app/mainForm.h"
#include "app/programMaterials.h"
#include "app/renderRun.h"
#include "materials/penMethodMngr.h"
#include "toolpalette/toolForm.h"
#include "ui/dockFloatManager.h"
#include "drawwindow/drawInput.h"
#include "appTestSupport.h"
#include "brush/strokeManager.h"
#include "files/imageFile.h"
#include "layers/layerData.h"

namespace vg::app {
namespace {

// The profile and recent lists of these tests live in a folder of their own.
struct IsolatedStore {
  QTemporaryDir dir;
  IsolatedStore() { ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1); }
};
IsolatedStore& store() {
  static IsolatedStore s;
  return s;
}

// Readers that record which one was reached and answer as told.
class FakeReaders : public IFileReaders {
 public:
  std::vector<std::string> calls;
  Integer paperError = 0;
  Integer loadPaperFile(const std::string& path, TPaper& paper) override {
    calls.push_back("kxi:" + path);
    if (paperError != 0) return paperError;
    paper.eventEditCreate("loaded", paper.FlowImage(), 64, 48, 72, false, true);
    return 0;
  }
  std::unique_ptr<TMTC> loadImageFile(const std::string& path, Integer* dpi, Integer*) override {
    calls.push_back("image:" + path);
    auto img = std::make_unique<TMTC>(40, 30);
    img->fillAll(0xFF336699);
    *dpi = 144;
    return img;
  }
  Integer loadPSD(const std::string& path, TDrawWindow&, TPaper& paper) override {
    calls.push_back("psd:" + path);
    paper.eventEditCreate("psd", paper.FlowImage(), 32, 32, 72, false, true);
    return 0;
  }
  bool importWpb2File(TPaper& paper, const std::string& path) override {
    calls.push_back("wpb:" + path);
    paper.eventEditCreate("wpb", paper.FlowImage(), 32, 32, 72, false, true);
    return true;
  }
};

class FakeEvents : public IEventFiles {
 public:
  std::vector<std::string> calls;
  bool openZVS(TDrawWindow& w, const std::string& path) override {
    calls.push_back("zvs:" + path);
    w.CreateNewPaper("events", 32, 32, 72, false, true);
    return true;
  }
  bool openDUD(TDrawWindow& w, const std::string& path, Integer) override {
    calls.push_back("dud:" + path);
    w.CreateNewPaper("dud", 32, 32, 72, false, true);
    return true;
  }
};

// The program's side of the window's files with dialogs answered by the test.
class FakeFiles : public IDocumentFiles {
 public:
  std::string dialogAnswer;  // empty: cancel
  bool pngDialogOk = true;
  bool pngAlpha = true;
  bool nativeOk = true;
  std::vector<std::pair<std::string, Cardinal>> nativeSaves;
  std::vector<std::string> infos, warnings, recent;
  SSaveAllLayerValue allLayers;
  SFileIOSettings fileSettings() const override { return {}; }
  bool execFileDialog(std::string& name, TOpenFilterType, const std::string&,
                      std::string&) override {
    if (dialogAnswer.empty()) return false;
    name = dialogAnswer;
    return true;
  }
  bool showPngOptionDialog(bool& alpha) override {
    alpha = pngAlpha;
    return pngDialogOk;
  }
  bool showSaveAllLayerDialog(SSaveAllLayerValue& v) override {
    v = allLayers;
    return true;
  }
  void showInformation(const std::string& t) override { infos.push_back(t); }
  void showWarning(const std::string& t) override { warnings.push_back(t); }
  void insertRecentFile(const std::string& p) override { recent.push_back(p); }
  bool savePaperFile(const std::string& path, TPaper&, Cardinal flags) override {
    nativeSaves.emplace_back(path, flags);
    return nativeOk;
  }
};

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store();
    test::testApp();
    renderSettings() = RenderSettings{};
    resetRenderRun();
    appProfile() = CAppProfile{};
    appProfile().showScrollBar = true;
    SMainFormServices s;
    s.readers = &readers;
    s.events = &events;
    s.documentFiles = &files;
    form = std::make_unique<TMainForm>(s);
    form->resize(800, 600);
    form->doFirstActivate();
  }
  void TearDown() override {
    for (TDrawWindow* w : form->drawWindows()) {
      if (w->Paper() != nullptr) w->Paper()->setModified(false);
    }
    form.reset();
    renderSettings() = RenderSettings{};
  }
  QString touch(const QString& name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    return path;
  }
  void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  TDrawWindow* newDocument() {
    EXPECT_TRUE(form->createNewDocument(64, 48, 96, false, true, QStringLiteral("doc")));
    return form->drawWindows().empty() ? nullptr : form->drawWindows().back();
  }
  static QString text(const std::string& s) { return QString::fromStdString(s); }

  QTemporaryDir dir;
  FakeReaders readers;
  FakeEvents events;
  FakeFiles files;
  test::RecordingPresenter boxes{mrNo};
  std::unique_ptr<TMainForm> form;
};

TEST_F(MainFormTest, NewDocumentsGetUntitledNamesAndConsecutiveSerials) {
  ASSERT_TRUE(form->newDocument());
  const Integer first = TMainForm::drawWindowSerial();
  ASSERT_TRUE(form->newDocument());
  EXPECT_EQ(TMainForm::drawWindowSerial(), first + 1);
  const auto list = form->drawWindows();
  ASSERT_EQ(list.size(), 2u);
  const QString a = QString::fromStdString(list[0]->Paper()->GetCaption());
  const QString b = QString::fromStdString(list[1]->Paper()->GetCaption());
  EXPECT_TRUE(a.startsWith(QStringLiteral("名称未設定 ")));
  // The counter never goes back: the second name's number is the next one.
  EXPECT_EQ(a.mid(6).toInt() + 1, b.mid(6).toInt());
  EXPECT_EQ(list[1]->Paper()->getLayerCount(), 1);
  EXPECT_EQ(form->AC(), list[1]);
}

TEST_F(MainFormTest, FirstWindowAloneStartsMaximisedWithChildWinMax) {
  appProfile().childWinMax = true;
  form->show();
  TDrawWindow* a = newDocument();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isMaximized());
  // With a window open (not maximised), a new one starts in its normal state.
  a->showNormal();
  TDrawWindow* b = newDocument();
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->isMaximized());
}

// The first activation lays the palette out in the main window: the tool box at the client
// area's top left, every pane docked in a shown float form at a usable size, the layer and
// option forms down to the client area's bottom edge.
TEST_F(MainFormTest, TheFirstActivationShowsThePaletteWithItsPanes) {
  TToolForm* tool = form->toolForm();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->isVisible());
  // At 1280 x 800 the first column's forms fit above the layer form.
  form->resize(1280, 800);
  tool->ResetPosition();
  EXPECT_EQ(tool->Client()->size(), QSize(57, 226));
  const QRect area(form->centralWidget()->mapToGlobal(QPoint(0, 0)), form->centralWidget()->size());
  EXPECT_EQ(tool->pos(), area.topLeft());
  for (TkXDockView* v : tool->Views()) {
    ASSERT_NE(v->DockFloatForm(), nullptr) << v->Tag;
    EXPECT_TRUE(v->DockFloatForm()->isVisible()) << v->Tag;
    EXPECT_GE(v->DockFloatForm()->width(), 100) << v->Tag;
  }
  const TkXDockView* layer = tool->View(pvLayer);
  EXPECT_TRUE(layer->isVisible());
  EXPECT_GE(layer->height(), 60);
  EXPECT_EQ(layer->DockFloatForm()->geometry().bottom(), area.bottom());
  EXPECT_EQ(tool->View(pvOption)->DockFloatForm()->geometry().bottom(), area.bottom());
  EXPECT_EQ(form->floatManager(), tool->PalMngr());
  // The layer pane's menu items run the main window's actions where they exist.
  EXPECT_NE(tool->MenuItem(QStringLiteral("MenuLayerNew")), nullptr);
}

TEST_F(MainFormTest, AModifiedBrushSetWhoseFileIsGoneAsksAndCancelKeepsTheProgramOpen) {
  CPenMethodMngr& brushes = programMaterials().brushes;
  const std::string oldPath = brushes.LastPath();
  const bool oldModified = brushes.Modified();
  appProfile().PresetSaveAsQuit = 1;
  brushes.setLastPath(dir.filePath(QStringLiteral("gone.pmt")).toStdString());
  brushes.setModified(true);
  {
    test::RecordingPresenter cancel{mrCancel};
    EXPECT_FALSE(form->FormCloseQuery());
    ASSERT_EQ(cancel.boxes.size(), 1u);
    EXPECT_TRUE(cancel.boxes[0].text.contains(QString::fromUtf16(u"ブラシ集")));
  }
  EXPECT_TRUE(brushes.Modified());
  brushes.setModified(oldModified);
  brushes.setLastPath(oldPath);
}

TEST_F(MainFormTest, CursorsAreRegisteredUnderTheirIds) {
  std::size_t n = 0;
  const SCursorRow* rows = cursorRows(&n);
  EXPECT_EQ(n, 51u);
  std::map<Integer, int> ids;
  for (std::size_t i = 0; i < n; ++i) ++ids[rows[i].id];
  for (const auto& [id, count] : ids) EXPECT_EQ(count, 1) << id;
  for (Integer unused : {9, 38, 54}) EXPECT_EQ(ids.count(unused), 0u);
  EXPECT_EQ(findCursor("CR_DRAG")->id, -12);
  EXPECT_EQ(findCursor("CR_NO")->id, 56);
  EXPECT_EQ(screenCursor(31).shape(), Qt::OpenHandCursor);  // registered by the main window
  loadDragCopyCursor();
  EXPECT_EQ(findCursor("CAT_DRAG_COPY")->id, -23);
  EXPECT_EQ(screenCursor(-23).shape(), Qt::DragCopyCursor);
}

// A drawing window reaches the main window's stroke, cursors, preferences and pen rules.
TEST_F(MainFormTest, DrawingWindowsAreLinkedToTheMainWindow) {
  appProfile().UseGrabCtrl = true;
  TDrawWindow* w = newDocument();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(form->AC(), w);
  IInputMainWindow& m = w->input().mainWindow();
  EXPECT_EQ(m.stroke(), form->toolForm()->stroke());
  EXPECT_TRUE(w->input().profile().UseGrabCtrl);
  m.applyCursor(31);
  EXPECT_EQ(w->canvasWidget()->cursor().shape(), Qt::OpenHandCursor);
  m.applyCursor(-1);
  EXPECT_EQ(w->canvasWidget()->cursor().shape(), Qt::BlankCursor);
  // The pen rules: a tool sub-mode sends no pen-down; a lifted eraser end switches the palette
  // outside a replay only.
  SPenRouteResult r;
  form->toolForm()->FToolSubMode = 1;
  EXPECT_TRUE(m.routePen(true, false, {0, 0}, r));
  EXPECT_EQ(r.stage, 0);
  form->toolForm()->FToolSubMode = 0;
  EXPECT_TRUE(m.routePen(false, true, {0, 0}, r));
  EXPECT_TRUE(r.setStylus);
  EXPECT_TRUE(r.eraser);
  m.SetStylusSwitch(true);
  EXPECT_EQ(form->toolForm()->FStylus, ssTail);
  EXPECT_EQ(form->toolForm()->FToolMode, tdEraser6);
  w->m_eventPlaying = true;
  EXPECT_TRUE(m.routePen(false, true, {0, 0}, r));
  EXPECT_FALSE(r.eraser);
  w->m_eventPlaying = false;
  // The preferences are taken again when the window is activated.
  appProfile().showScrollBar = false;
  w->FormActivate();
  EXPECT_EQ(w->canvasWidget()->width(), w->widget()->width());
}

TEST_F(MainFormTest, ReplayProgressIsShownOnlyMoreThanASecondLater) {
  form->eventCapTime = 5000;
  EXPECT_FALSE(form->updateEventPlayCaption(nullptr, 6000, 0, 100));
  EXPECT_TRUE(form->updateEventPlayCaption(nullptr, 6001, 0, 100));
  EXPECT_EQ(form->eventCapTime, 6001u);
}

// ---- Routing ----

struct RouteCase {
  const char* file;
  const char* call;  // the reader reached ("" for none)
  bool setsFilePath;
};

TEST_F(MainFormTest, EachKindReachesItsOpener) {
  const RouteCase cases[] = {
      {"a.kxi", "kxi:", true},   {"b.png", "image:", true}, {"c.JPG", "image:", true},
      {"d.bmp", "image:", true}, {"e.psd", "psd:", true},   {"f.wpb", "wpb:", false},
      {"g.zv6", "zvs:", true},   {"h.zvs", "zvs:", true},   {"i.dud", "dud:", false},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = touch(QLatin1String(c.file));
    readers.calls.clear();
    events.calls.clear();
    TDrawWindow* w = form->openFile(path);
    ASSERT_NE(w, nullptr);
    std::vector<std::string> all = readers.calls;
    all.insert(all.end(), events.calls.begin(), events.calls.end());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], std::string(c.call) + path.toStdString());
    EXPECT_EQ(w->filePath == path.toStdString(), c.setsFilePath);
    EXPECT_EQ(w->Paper()->Filename(), path.toStdString());
    EXPECT_EQ(form->fileMRUList().Items().value(0), path);
  }
}

TEST_F(MainFormTest, FailuresShowTheirMessageAndLeaveNoWindow) {
  const QString missing = dir.filePath(QStringLiteral("missing.kxi"));
  EXPECT_EQ(form->openFile(missing), nullptr);
  const QString unsupported = touch(QStringLiteral("notes.txt"));
  EXPECT_EQ(form->openFile(unsupported), nullptr);
  readers.paperError = 16;
  const QString bad = touch(QStringLiteral("bad.kxi"));
  EXPECT_EQ(form->openFile(bad), nullptr);
  flush();
  EXPECT_TRUE(form->drawWindows().empty());
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("ファイルが見つかりません")));
  EXPECT_TRUE(boxes.boxes[0].text.contains(missing));
  EXPECT_EQ(boxes.boxes[1].text, unsupported + QStringLiteral(" は未対応の形式です"));
  EXPECT_EQ(boxes.boxes[2].text, bad + QStringLiteral("\rのオープンに失敗しました  (err=16)"));
}

TEST_F(MainFormTest, AnOpenPathReturnsItsWindow) {
  const QString a = touch(QStringLiteral("a.png"));
  const QString b = touch(QStringLiteral("b.png"));
  TDrawWindow* wa = form->openFile(a);
  ASSERT_NE(form->openFile(b), nullptr);
  EXPECT_EQ(form->fileMRUList().Items().value(0), b);
  readers.calls.clear();
  // Unmodified: the same window, the path back on top, nothing read.
  EXPECT_EQ(form->openFile(a.toUpper() == a ? a : a), wa);
  EXPECT_TRUE(readers.calls.empty());
  EXPECT_EQ(form->fileMRUList().Items().value(0), a);
  // Modified and answered No: the changes stay.
  wa->setModified(true);
  EXPECT_EQ(form->openFile(a), wa);
  EXPECT_TRUE(wa->Paper()->Modified());
  EXPECT_TRUE(readers.calls.empty());
  EXPECT_EQ(boxes.boxes.back().kind, BoxRequest::Kind::Confirmation);
}

TEST_F(MainFormTest, ViewerModeRefusesASecondFileWithoutEndingTheRun) {
  renderSettings().viewerMode = true;
  ASSERT_NE(form->openFile(touch(QStringLiteral("one.png"))), nullptr);
  EXPECT_EQ(form->openFile(touch(QStringLiteral("two.png"))), nullptr);
  EXPECT_EQ(form->drawWindows().size(), 1u);
  EXPECT_EQ(renderExitCode(), -1);
}

TEST_F(MainFormTest, RenderRunWithAMissingEventFileEndsWithCodeTenAndItsMarker) {
  QTemporaryDir out;
  renderSettings().renderMode = true;
  renderSettings().renderOutputPath = out.path();
  EXPECT_EQ(form->openFile(dir.filePath(QStringLiteral("gone.zv6"))), nullptr);
  EXPECT_EQ(renderExitCode(), 10);
  EXPECT_TRUE(QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("gone.bad"))));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainFormTest, HandOverWithoutZeroIsCutAtTheBuffer) {
  // 5000 characters and no terminating zero: the first 4096 name the file.
  QString name = dir.path() + u'/';
  name += QString(4096 - name.size() - 4, u'n') + QStringLiteral(".png");
  QByteArray data;
  for (QChar c : name + QString(904, u'z')) {
    data.append(char(c.unicode() & 0xFF));
    data.append(char(c.unicode() >> 8));
  }
  readers.calls.clear();
  // The name is too long for the file system: the cut path is looked up and reported missing.
  EXPECT_EQ(form->receiveHandOver(data), 1);
  QCoreApplication::processEvents();
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_TRUE(boxes.boxes.back().text.endsWith(name));
  form->showMinimized();
  const QString real = touch(QStringLiteral("handed.png"));
  QByteArray ok;
  for (QChar c : real) {
    ok.append(char(c.unicode() & 0xFF));
    ok.append(char(c.unicode() >> 8));
  }
  EXPECT_EQ(form->receiveHandOver(ok), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(readers.calls, std::vector<std::string>{"image:" + real.toStdString()});
  EXPECT_FALSE(form->isMinimized());
}

TEST_F(MainFormTest, HandOversOpenOneAtATimeWithoutNestedBoxes) {
  // Each box runs its own event loop, as a modal box does: hand-overs that arrive meanwhile
  // wait for it instead of opening their own boxes inside it.
  struct ModalPresenter : BoxPresenter {
    BoxPresenter* old = setBoxPresenter(this);
    ~ModalPresenter() override { setBoxPresenter(old); }
    int depth = 0, deepest = 0, shown = 0;
    Integer present(const BoxRequest&) override {
      ++shown;
      deepest = std::max(deepest, ++depth);
      QCoreApplication::processEvents();
      --depth;
      return mrOk;
    }
  } modal;
  constexpr int kHandOvers = 20000;
  const auto bytesOf = [](const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
  };
  for (int i = 0; i < kHandOvers; ++i)
    EXPECT_EQ(form->receiveHandOver(bytesOf(dir.filePath(QStringLiteral("gone%1.png").arg(i)))), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(modal.shown, kHandOvers);
  EXPECT_EQ(modal.deepest, 1);
  // A relative path names no file of the sender's: refused.
  EXPECT_EQ(form->receiveHandOver(bytesOf(QStringLiteral("relative.png"))), 0);
}

// ---- The window's document files ----

TEST_F(MainFormTest, NativeSaveGoesToTheWriterAndClearsTheModifiedFlag) {
  TDrawWindow* w = newDocument();
  w->setModified(true);
  const std::string path = dir.filePath(QStringLiteral("n.kxi")).toStdString();
  EXPECT_TRUE(w->savePaper(path, true));
  ASSERT_EQ(files.nativeSaves.size(), 1u);
  EXPECT_EQ(files.nativeSaves[0].first, path);
  EXPECT_EQ(files.nativeSaves[0].second & 5u, 5u);  // layers and thumbnail
  EXPECT_FALSE(w->Paper()->Modified());
  EXPECT_EQ(files.recent, std::vector<std::string>{path});
  // A failing writer never clears the flag.
  files.nativeOk = false;
  w->setModified(true);
  EXPECT_FALSE(w->savePaper(path, true));
  EXPECT_TRUE(w->Paper()->Modified());
  EXPECT_EQ(files.warnings.back(), path + "\rの保存に失敗しました");
}

TEST_F(MainFormTest, PicturesByExtension) {
  TDrawWindow* w = newDocument();
  for (const char* ext : {"bmp", "png", "jpg"}) {
    SCOPED_TRACE(ext);
    const std::string path = dir.filePath(QStringLiteral("p.") + QLatin1String(ext)).toStdString();
    ASSERT_TRUE(w->savePaper(path, false));
    Integer dpi = 0;
    const auto img = vg::loadImageFile(path, &dpi);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->Width(), 64);
    EXPECT_EQ(img->Height(), 48);
  }
  // Kinds a document cannot be saved in.
  EXPECT_FALSE(w->savePaper(dir.filePath(QStringLiteral("x.wpb")).toStdString(), true));
  EXPECT_EQ(files.warnings.back(), "この形式での保存はサポートしていません");
  const std::string ev = dir.filePath(QStringLiteral("x.zv6")).toStdString();
  EXPECT_FALSE(w->savePaper(ev, true));
  EXPECT_EQ(files.warnings.back(), ev + " は未対応の形式です");
}

TEST_F(MainFormTest, PngWithAlphaChosenLeavesTheCanvasColourOut) {
  TDrawWindow* w = newDocument();
  ASSERT_TRUE(w->Paper()->isVisCanvasColor());
  files.pngAlpha = true;
  const std::string path = dir.filePath(QStringLiteral("alpha.png")).toStdString();
  ASSERT_TRUE(w->savePaper(path, false));
  EXPECT_TRUE(w->Paper()->isVisCanvasColor());  // shown again afterwards
  Integer dpi = 0;
  const auto img = vg::loadImageFile(path, &dpi);
  ASSERT_NE(img, nullptr);
  // The empty transparent layer without the white canvas: alpha 0.
  EXPECT_EQ(img->seekPixel(10, 10)->a, 0);
  files.pngAlpha = false;
  ASSERT_TRUE(w->savePaper(path, false));
  const auto flat = vg::loadImageFile(path, &dpi);
  EXPECT_EQ(flat->seekPixel(10, 10)->a, 255);
}

TEST_F(MainFormTest, CancelledOptionsDialogInSaveAsKeepsTheOldName) {
  TDrawWindow* w = newDocument();
  w->filePath = "old.kxi";
  w->setModified(true);
  files.pngDialogOk = false;
  files.dialogAnswer = dir.filePath(QStringLiteral("new.png")).toStdString();
  EXPECT_FALSE(w->doSaveAs());
  EXPECT_EQ(w->filePath, "old.kxi");
  EXPECT_TRUE(files.infos.empty());
  EXPECT_TRUE(files.warnings.empty());
  EXPECT_TRUE(files.recent.empty());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(files.dialogAnswer)));
  EXPECT_TRUE(w->Paper()->Modified());
  // Saved: the window takes the name.
  files.pngDialogOk = true;
  EXPECT_TRUE(w->doSaveAs());
  EXPECT_EQ(w->filePath, files.dialogAnswer);
}

TEST_F(MainFormTest, SaveAllLayersKeepsEveryFileInTheChosenFolder) {
  TDrawWindow* w = newDocument();
  w->Paper()->getLayer(0)->setCaption("../x/y");
  files.allLayers.FolderPath = dir.filePath(QStringLiteral("layers")).toStdString();
  QDir().mkpath(QString::fromStdString(files.allLayers.FolderPath));
  files.allLayers.fileName = "doc";
  ASSERT_TRUE(w->saveAllLayers());
  const QStringList written = QDir(QString::fromStdString(files.allLayers.FolderPath))
                                  .entryList(QDir::Files | QDir::NoDotAndDotDot);
  ASSERT_EQ(written.size(), 1);
  EXPECT_TRUE(written[0].startsWith(QStringLiteral("doc_0000_")));
  EXPECT_FALSE(written[0].contains(u'/'));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
}

TEST_F(MainFormTest, APictureBecomesAOneLayerDocumentAtItsResolution) {
  TDrawWindow* w = form->openFile(touch(QStringLiteral("pic.png")));
  ASSERT_NE(w, nullptr);
  const TPaper* p = w->Paper();
  EXPECT_EQ(p->getLayerCount(), 1);
  EXPECT_EQ(p->PaperSize().x, 40);
  EXPECT_EQ(p->PaperSize().y, 30);
  EXPECT_EQ(p->PaperDPI(), 144);
  EXPECT_EQ(*reinterpret_cast<const Cardinal*>(p->VRAM()->seekPixel(5, 5)), 0xFF336699u);
}

// Activation reaches the window's input: the document leaves the paint level a replay left
// it at for the program's, and the tool's procedures are installed.
TEST_F(MainFormTest, ActivationBringsTheDocumentToTheProgramsPaintLevel) {
  TDrawWindow* w = newDocument();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->Paper()->switchPaintLevel(PAINT_LEVEL_kX5));
  w->input().setEventProcs(nullptr);
  w->FormActivate();
  EXPECT_EQ(w->Paper()->getActPaintLevel(), PAINT_LEVEL_kX6);
  EXPECT_NE(w->input().eventProcs(), nullptr);
}

// The palette's colours reach the active document's brush (an eyedropper sets them through
// the window's input side); the stroke keeps them without the alpha byte.
TEST_F(MainFormTest, ThePalettesColoursReachTheActiveDocument) {
  TDrawWindow* w = newDocument();
  ASSERT_NE(w, nullptr);
  w->input().palette().SetForegroundColor(0xFF112233u);
  w->input().palette().SetBackgroundColor(0xFF445566u);
  const TBrushParam& brush = w->Paper()->getStrokeMngr6()->Parameter();
  EXPECT_EQ(brush.color.word(), 0xFF112233u);
  EXPECT_EQ(brush.bgcolor.word(), 0xFF445566u);
  EXPECT_EQ(form->toolForm()->stroke()->m_drawColor, 0x112233u);
  EXPECT_EQ(form->toolForm()->stroke()->m_bgCol, 0x445566u);
}

// The resolution panel in its memory modes shows the document's memory estimate.
TEST_F(MainFormTest, TheMemoryModesShowTheDocumentsEstimate) {
  TDrawWindow* w = newDocument();
  ASSERT_NE(w, nullptr);
  std::uint64_t layers = 0, undo = 0;
  const std::uint64_t total = w->Paper()->UsedMemory(layers, undo);
  struct Mode {
    TStatusType type;
    const char16_t* label;
    std::uint64_t bytes;
  };
  for (const Mode& m : {Mode{stAll, kStrMemoryUsed, total}, Mode{stLayer, kStrLayerMemory, layers},
                        Mode{stUndo, kStrUndoMemory, undo}}) {
    form->FStatusType = m.type;
    form->outputStatus();
    EXPECT_EQ(form->statusPanels()->panelText(stiReso),
              memoryText(QString::fromUtf16(m.label), m.bytes));
  }
  EXPECT_GT(total, 17u * 64 * 48);
}

// ---- The program's own native reader and writer ----

// A main window with the program's readers and writer (no fakes): what the window's save path
// writes, the opener reads back; a file that is no document is refused with the reader's code.
TEST(MainFormNativeDocument, ASavedDocumentOpensAgainThroughTheOpener) {
  store();
  test::testApp();
  renderSettings() = RenderSettings{};
  appProfile() = CAppProfile{};
  test::RecordingPresenter boxes{mrNo};
  QTemporaryDir dir;
  TMainForm form;
  form.resize(800, 600);
  form.doFirstActivate();
  ASSERT_TRUE(form.createNewDocument(64, 48, 96, false, true, QStringLiteral("doc")));
  TDrawWindow* w = form.drawWindows().back();
  CLayerData* ink = w->Paper()->getLayer(0);
  ink->setCaption("ink");
  ink->Image()->setPixel(5, 7, 0xFF336699u);
  ink->Image()->setPixel(63, 47, 0x80102030u);
  w->setModified(true);

  const QString saved = dir.filePath(QStringLiteral("saved.kxi"));
  ASSERT_TRUE(w->savePaper(saved.toStdString(), true));
  EXPECT_FALSE(w->Paper()->Modified());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, saved + QStringLiteral(" として保存しました"));
  boxes.boxes.clear();
  // A copy, so the opener makes a new window instead of returning the saving one.
  const QString copy = dir.filePath(QStringLiteral("copy.kxi"));
  ASSERT_TRUE(QFile::copy(saved, copy));
  TDrawWindow* back = form.openFile(copy);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back, w);
  const TPaper* p = back->Paper();
  EXPECT_EQ(p->PaperSize().x, 64);
  EXPECT_EQ(p->PaperSize().y, 48);
  EXPECT_EQ(p->PaperDPI(), 96);
  ASSERT_EQ(p->getLayerCount(), w->Paper()->getLayerCount());
  const CLayerData* read = p->getLayer(0);
  EXPECT_EQ(read->Caption(), "ink");
  EXPECT_EQ(read->Image()->getColor(5, 7), 0xFF336699u);
  EXPECT_EQ(read->Image()->getColor(63, 47), 0x80102030u);
  EXPECT_EQ(read->Image()->getColor(6, 7), w->Paper()->getLayer(0)->Image()->getColor(6, 7));
  EXPECT_EQ(back->filePath, copy.toStdString());
  EXPECT_TRUE(boxes.boxes.empty());

  // One byte is no document: the reader's code (9, the header cannot be read), no window.
  const QString junk = dir.filePath(QStringLiteral("junk.kxi"));
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  const std::size_t windows = form.drawWindows().size();
  EXPECT_EQ(form.openFile(junk), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(form.drawWindows().size(), windows);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, junk + QStringLiteral("\rのオープンに失敗しました  (err=9)"));
  for (TDrawWindow* d : form.drawWindows())
    if (d->Paper() != nullptr) d->Paper()->setModified(false);
}

// The actions' gates follow the state they read with no timer: a window made brings them up to
// date, a stale state stays while nothing happens, and a menu about to show or a key about to
// be matched against the shortcuts brings them up to date again.
TEST_F(MainFormTest, ActionGatesUpdateOnStateChangesMenusAndKeysWithoutPolling) {
  QAction* close = form->actions().actionOf(20);  // File > Close: a window is needed
  ASSERT_NE(close, nullptr);
  form->UpdateEnable(true);
  EXPECT_FALSE(close->isEnabled());
  TDrawWindow* w = newDocument();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(close->isEnabled());
  close->setEnabled(false);
  for (int i = 0; i < 4; ++i) {
    QThread::msleep(15);
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(close->isEnabled());  // nothing polls
  QMenu* file = form->menuBar()->actions().value(0)->menu();
  ASSERT_NE(file, nullptr);
  emit file->aboutToShow();
  EXPECT_TRUE(close->isEnabled());
  close->setEnabled(false);
  QKeyEvent key(QEvent::ShortcutOverride, Qt::Key_F4, Qt::ControlModifier);
  QCoreApplication::sendEvent(form.get(), &key);
  EXPECT_TRUE(close->isEnabled());
}

}  // namespace
}  // namespace vg::app
