// The whole program as a user meets it: started as the program starts (every service it
// installs, its own main window, palette, readers and file dialogs, no fakes), offscreen, and
// driven through its menus, keys, file dialogs and the mouse. Boxes are answered by a
// presenter that records them (the only stand-in: a box would wait for a click).
//
// VG_KEEP_RECORDING=<path> keeps the recording of the stroke test there (CI replays it with
// the README's render line); VG_RENDERED_PNG=<path> makes ProgramRender check that picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "profile/appProfile.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/mainSequence.h"
#include "app/messageBoxes.h"
#include "app/mruFileList.h"
#include "app/workspaces.h"
#include "app/eventExportDialog.h"
#include "app/preferenceDialog.h"
#include "app/presetFileDialog.h"
#include "app/shortCutSetupDialog.h"
#include "app/workspaceDialogs.h"
#include "dialogs/dlgLyrOpt.h"
#include "dialogs/dlgSelExt.h"
#include "dialogs/modalDriver.h"
#include "app/programMaterials.h"
#include "appTestSupport.h"
#include "programFixture.h"
#include "newDocumentAnswer.h"
#include "pngOptionAnswer.h"
#include "presetPaneDriver.h"
#include "materials/presetFiles.h"
#include "brush/paintParam.h"
#include "brush/strokeManager.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "events/eventData.h"
#include "events/paperRecorder.h"
#include "files/imageFile.h"
#include "materialui/brushEditorForm.h"
#include "materialui/penMethodListView.h"
#include "materialui/penNibEditorFrame.h"
#include "toolpalette/toolForm.h"
#include "ui/imageButtons.h"
#include "ui/graphicTabControl.h"
#include "ui/numEdit.h"
#include "filters/filterHost.h"
#include "filterui/floorDialog.h"
#include "filterui/lightingDialog.h"
#include "support/fileDialogDriver.h"
#include "support/pdfPrinter.h"
#include "dialogs/dlgPrint.h"
#include "drawwindow/printLayout.h"
#include "support/wpb2Writer.h"
#include "dialogs/dlgForce.h"
#include "dialogs/dlgNewRuler.h"
#include "drawwindow/eventReport.h"
#include "drawwindow/fontWindow.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "events/eventReplayFixture.h"
#include "rulers/rulerData.h"
#include "text/paperTextEditor.h"
#include "transform/selectTransform.h"
#include "toolpalette/layerListView.h"
#include "toolpalette/maskListView.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "ui/listView.h"
#include "toolpalette/options/eventFrame.h"
#include "ui/colorCell.h"
#include "ui/imageButtons.h"
#include "toolpalette/options/rulerFrame.h"
#include "toolpalette/rulerListView.h"
#include "materialui/penMethodListView.h"
#include "toolpalette/options/brushFrames.h"
#include "toolpalette/options/brushOptionHost.h"
#include "toolpalette/toolForm.h"
#include "ui/dockFloatManager.h"
#include "ui/labelEdit.h"
#include "ui/previewControl.h"
#include "ui/pathLabel.h"
#include "ui/previewFileDialog.h"

namespace vg::app {
namespace {

// An older layered picture of 240 x 160: a multiplied layer, blue in the file's first 80 rows
// and red above them, under an added black one.
vg::test::Wpb2File olderPicture() {
  vg::test::Wpb2File f;
  f.width = 240;
  f.height = 160;
  f.active = 1;
  std::vector<std::uint32_t> px(240 * 160, 0x3366CC);
  std::fill(px.begin() + 240 * 80, px.end(), 0xCC3333);
  f.layers.push_back({LM_MUL, 255, 1, vg::test::wpbEncode(px), {}});
  f.layers.push_back(
      {LM_ADD, 128, 1, vg::test::wpbEncode(std::vector<std::uint32_t>(240 * 160, 0)), {}});
  return f;
}

// The user's steps, in order, each checked on what the user sees.
TEST_F(ProgramTest, ANewUserPaintsSavesReopensAndArrangesDocuments) {
  const QString kxi = file(QStringLiteral("first.kxi"));
  const QString wpb = file(QStringLiteral("older.wpb"));
  const QString png = file(QStringLiteral("first.png"));
  const QString picture = file(QStringLiteral("picture.png"));
  {
    QImage pic(300, 200, QImage::Format_ARGB32);
    pic.fill(QColor(0x33, 0x66, 0xCC));
    ASSERT_TRUE(pic.save(picture));
  }
  std::vector<TPoint> path;
  std::vector<Cardinal> painted;
  struct Step {
    const char* name;
    std::function<void(TMainForm&)> act;
  };
  const std::vector<Step> table = {
      {"File > New shows an active window with the paper centred at the fitting zoom",
       [&](TMainForm& f) {
         command(f, kFileNew);
         TDrawWindow* w = f.AC();
         expectVisibleWindow(f, w);
         ASSERT_EQ(f.drawWindows().size(), 1u);
         EXPECT_EQ(f.mdiArea()->activeSubWindow(), w);
         expectCentredAtFitZoom(w);
         settle(w);
         EXPECT_TRUE(whiteish(pixel(*w->Paper()->VRAM(), {600, 450})));
         // The first tool's brush: a 2 px pencil at full opacity in black.
         const TBrushParam& brush = w->Paper()->getStrokeMngr6()->Parameter();
         EXPECT_FLOAT_EQ(brush.diameter, 2.0f);
         EXPECT_FLOAT_EQ(brush.opacity, 100.0f);
         EXPECT_EQ(brush.mode, 0);
         EXPECT_EQ(brush.color.word() & 0xFFFFFFu, 0u);
       }},
      {"A mouse drag paints the first brush's black under its path",
       [&](TMainForm& f) {
         TDrawWindow* w = f.AC();
         ASSERT_NE(w, nullptr);
         path = dragStroke(w);
         ASSERT_FALSE(path.empty());
         const TTC& vram = *w->Paper()->VRAM();
         for (const TPoint& p : path) {
           EXPECT_TRUE(dark(pixel(vram, p)))
               << p.x << "," << p.y << " " << std::hex << vram.getColor(p.x, p.y);
           painted.push_back(vram.getColor(p.x, p.y));
         }
         // Away from the path the paper stays white.
         EXPECT_TRUE(whiteish(pixel(vram, {path.front().x, path.front().y + 60})));
         EXPECT_TRUE(w->Paper()->Modified());
         EXPECT_TRUE(w->windowTitle().contains(u'*'));
         // The recording holds the stroke: CI replays it with the render line.
         if (const char* keep = std::getenv("VG_KEEP_RECORDING")) {
           CEventRecorder* rec = eventRecorderOf(*w->Paper());
           ASSERT_NE(rec, nullptr);
           EXPECT_TRUE(saveEventFile(keep, *rec, true, true, -1, -1));
         }
       }},
      {"Save As a PNG writes the painted pixels",
       [&](TMainForm& f) {
         answerFileDialog(png);
         const auto options = test::answerPngOptions(false);
         command(f, kFileSaveAs);
         EXPECT_TRUE(options->shown);
         Integer dpi = 0;
         const auto img = loadImageFile(png.toStdString(), &dpi);
         ASSERT_NE(img, nullptr);
         for (const TPoint& p : path) EXPECT_TRUE(dark(sBGRA::fromWord(img->getColor(p.x, p.y))));
         EXPECT_TRUE(whiteish(sBGRA::fromWord(img->getColor(20, 20))));
       }},
      {"Save As .kxi, close, reopen from the recent list: the same pixels",
       [&](TMainForm& f) {
         answerFileDialog(kxi);
         command(f, kFileSaveAs);
         ASSERT_TRUE(QFileInfo::exists(kxi));
         EXPECT_FALSE(f.AC()->windowTitle().contains(u'*'));
         command(f, kFileClose);
         pump(10);
         EXPECT_TRUE(f.drawWindows().empty());
         // The recent item in the File menu, as a click on it.
         TMRUMenuItem* recent = nullptr;
         std::function<void(const QList<QAction*>&)> find = [&](const QList<QAction*>& items) {
           for (QAction* item : items) {
             if (auto* m = dynamic_cast<TMRUMenuItem*>(item); m != nullptr && m->ItemNumber == 1)
               recent = m;
             if (item->menu() != nullptr) find(item->menu()->actions());
           }
         };
         find(f.menuBar()->actions());
         ASSERT_NE(recent, nullptr);
         EXPECT_TRUE(recent->FFullCaption.endsWith(kxi));
         recent->trigger();
         pump();
         TDrawWindow* w = f.AC();
         expectVisibleWindow(f, w);
         settle(w);
         const TTC& vram = *w->Paper()->VRAM();
         for (std::size_t i = 0; i < path.size(); ++i)
           EXPECT_EQ(vram.getColor(path[i].x, path[i].y), painted[i]);
         expectCentredAtFitZoom(w);
       }},
      {"Ctrl+S after a stroke saves and takes the * away",
       [&](TMainForm& f) {
         TDrawWindow* w = f.AC();
         dragStroke(w, 40);
         EXPECT_TRUE(w->windowTitle().contains(u'*'));
         // The key goes to the canvas of the active main window, as typed.
         f.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
         w->canvasWidget()->setFocus();
         pump();
         f.actions().updateAll();
         QTest::keyClick(w->canvasWidget(), Qt::Key_S, Qt::ControlModifier);
         pump();
         EXPECT_FALSE(w->windowTitle().contains(u'*')) << w->windowTitle().toStdString();
         EXPECT_FALSE(w->Paper()->Modified());
         // Closing it asks nothing.
         const std::size_t asked = boxes.boxes.size();
         command(f, kFileClose);
         pump(10);
         EXPECT_EQ(boxes.boxes.size(), asked);
         EXPECT_TRUE(f.drawWindows().empty());
       }},
      {"File > Open of a picture shows it centred",
       [&](TMainForm& f) {
         answerFileDialog(picture);
         command(f, kFileOpen);
         TDrawWindow* w = f.AC();
         expectVisibleWindow(f, w);
         ASSERT_EQ(w->Paper()->PaperSize().x, 300);
         expectCentredAtFitZoom(w);
         settle(w);
         EXPECT_EQ(w->Paper()->VRAM()->getColor(150, 100), 0xFF3366CCu);
       }},
      {"A picture handed over by a second start shows, active and centred",
       [&](TMainForm& f) {
         const std::size_t windows = f.drawWindows().size();
         QByteArray data;
         for (const QChar c : png) {
           data.append(char(c.unicode() & 0xFF));
           data.append(char(c.unicode() >> 8));
         }
         data.append(2, '\0');
         EXPECT_EQ(f.receiveHandOver(data), 1);
         pump(20);
         ASSERT_EQ(f.drawWindows().size(), windows + 1);
         TDrawWindow* w = f.AC();
         expectVisibleWindow(f, w);
         EXPECT_EQ(QString::fromStdString(w->filePath), png);
         expectCentredAtFitZoom(w);
         command(f, kFileClose);
         pump(10);
       }},
      {"Three documents: every window visible with room, before and after a cascade",
       [&](TMainForm& f) {
         command(f, kFileNew);
         command(f, kFileNew);
         ASSERT_EQ(f.drawWindows().size(), 3u);
         for (TDrawWindow* w : f.drawWindows()) expectVisibleWindow(f, w);
         command(f, kCmdWindowCascade);
         for (TDrawWindow* w : f.drawWindows()) expectVisibleWindow(f, w);
       }},
      {"The Window list follows a close",
       [&](TMainForm& f) {
         TDrawWindow* w = f.AC();
         const QString title = w->windowTitle();
         command(f, kFileClose);
         pump(10);
         ASSERT_EQ(f.drawWindows().size(), 2u);
         for (QAction* a : f.menuBar()->actions())
           if (a->menu() != nullptr) emit a->menu()->aboutToShow();
         EXPECT_EQ(f.windowMRUList().Items().size(), 2);
         EXPECT_FALSE(f.windowMRUList().Items().contains(title));
       }},
      {"A picture that cannot be read: the error box with the reader's code",
       [&](TMainForm& f) {
         const QString broken = file(QStringLiteral("broken.png"));
         QFile in(png), out(broken);
         ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
         out.write(in.read(in.size() / 2));
         out.close();
         const std::size_t windows = f.drawWindows().size(), asked = boxes.boxes.size();
         answerFileDialog(broken);
         command(f, kFileOpen);
         EXPECT_EQ(f.drawWindows().size(), windows);
         ASSERT_EQ(boxes.boxes.size(), asked + 1);
         const QString text = boxes.boxes.back().text;
         EXPECT_TRUE(text.contains(broken)) << text.toStdString();
         EXPECT_TRUE(text.contains(QStringLiteral("(err="))) << text.toStdString();
       }},
      {"File > Open of an older layered picture shows its layers, warns once, records nothing",
       [&](TMainForm& f) {
         ASSERT_TRUE(olderPicture().write(wpb.toStdString()));
         const std::size_t windows = f.drawWindows().size(), asked = boxes.boxes.size();
         answerFileDialog(wpb);
         command(f, kFileOpen);
         ASSERT_EQ(f.drawWindows().size(), windows + 1);
         TDrawWindow* w = f.AC();
         expectVisibleWindow(f, w);
         ASSERT_EQ(boxes.boxes.size(), asked + 1);
         EXPECT_TRUE(boxes.boxes.back().text.startsWith(QStringLiteral("kX1.1 のイベント")))
             << boxes.boxes.back().text.toStdString();
         TPaper& paper = *w->Paper();
         ASSERT_EQ(paper.getLayerCount(), 2);
         EXPECT_EQ(paper.ActiveLayer(), 1);
         settle(w);
         // The file's first rows are the bottom of the picture, in the merged image and on the
         // screen.
         EXPECT_EQ(paper.VRAM()->getColor(120, 150), 0xFF3366CCu);
         EXPECT_EQ(paper.VRAM()->getColor(120, 10), 0xFFCC3333u);
         const QImage shown = w->canvasWidget()->grab().toImage();
         for (const auto& [at, rgb] :
              {std::pair{TPoint{120, 150}, 0x3366CCu}, std::pair{TPoint{120, 10}, 0xCC3333u}}) {
           const TPoint v = w->geometry().PaperPos2ViewPos(at, 0);
           EXPECT_EQ(shown.pixel(v.x, v.y) & 0xFFFFFFu, rgb) << at.x << "," << at.y;
         }
         // Events cannot be appended to it: a stroke records nothing.
         const CEventRecorder* rec = eventRecorderOf(paper);
         ASSERT_NE(rec, nullptr);
         EXPECT_FALSE(rec->isRecording());
         const Cardinal events = rec->eventCnt, length = rec->curLength;
         dragStroke(w);
         EXPECT_EQ(rec->eventCnt, events);
         EXPECT_EQ(rec->curLength, length);
       }},
      {"A damaged older layered picture: the open-failed box and no new window",
       [&](TMainForm& f) {
         const QString cut = file(QStringLiteral("cut.wpb"));
         std::vector<Byte> bytes = olderPicture().bytes();
         bytes.resize(bytes.size() - 5);
         {
           QFile out(cut);
           ASSERT_TRUE(out.open(QIODevice::WriteOnly));
           out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
         }
         const std::size_t windows = f.drawWindows().size(), asked = boxes.boxes.size();
         answerFileDialog(cut);
         command(f, kFileOpen);
         pump(10);
         EXPECT_EQ(f.drawWindows().size(), windows);
         ASSERT_EQ(boxes.boxes.size(), asked + 1);
         EXPECT_EQ(boxes.boxes.back().text,
                   cut + QStringLiteral("\rのオープンに失敗しました  (err=1)"));
       }},
      {"A .wpb of another format: the unknown-format warning, the open-failed box, no window",
       [&](TMainForm& f) {
         const QString other = file(QStringLiteral("other.wpb"));
         vg::test::Wpb2File picture = olderPicture();
         std::copy_n("WPB1", 4, picture.magic);
         ASSERT_TRUE(picture.write(other.toStdString()));
         const std::size_t windows = f.drawWindows().size(), asked = boxes.boxes.size();
         answerFileDialog(other);
         command(f, kFileOpen);
         pump(10);
         EXPECT_EQ(f.drawWindows().size(), windows);
         ASSERT_EQ(boxes.boxes.size(), asked + 2);
         EXPECT_EQ(boxes.boxes[asked].text, QStringLiteral("未知の形式です"));
         EXPECT_EQ(boxes.boxes.back().text,
                   other + QStringLiteral("\rのオープンに失敗しました  (err=1)"));
       }},
  };
  const int rc = run([&](TMainForm& f) {
    for (const Step& s : table) {
      SCOPED_TRACE(s.name);
      s.act(f);
      if (HasFatalFailure()) return;
    }
  });
  EXPECT_EQ(rc, 0);
}

// The filters that paint in the palette's colours (tiles, clouds with colours) read the
// colours the user chose in the palette, and the defaults again once the program has ended.
TEST_F(ProgramTest, FiltersReadThePaletteColours) {
  EXPECT_EQ(run([&](TMainForm& f) {
              TToolForm* tool = f.toolForm();
              ASSERT_NE(tool, nullptr);
              tool->SetForegroundColor(0xFF3050A0u);
              tool->SetBackgroundColor(0xFFE0C010u);
              pump();
              EXPECT_EQ(filterForegroundColor(), 0xFF3050A0u);
              EXPECT_EQ(filterBackgroundColor(), 0xFFE0C010u);
              // The colours are kept for the next start: the later tests paint in black.
              tool->InitColor();
            }),
            0);
  EXPECT_EQ(filterForegroundColor(), 0xFF000000u);
  EXPECT_EQ(filterBackgroundColor(), 0xFFFFFFFFu);
}

TEST_F(ProgramTest, CtrlZUndoesAStrokeAndViewGridShowsTheGrid) {
  EXPECT_EQ(run([&](TMainForm& f) {
              command(f, kFileNew);
              TDrawWindow* w = f.AC();
              expectVisibleWindow(f, w);
              settle(w);
              const std::vector<TPoint> path = dragStroke(w);
              ASSERT_FALSE(path.empty());
              ASSERT_TRUE(dark(pixel(*w->Paper()->VRAM(), path[path.size() / 2])));
              // Ctrl+Z typed on the canvas of the active main window takes the stroke away.
              f.activateWindow();
              ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
              w->canvasWidget()->setFocus();
              pump();
              QTest::keyClick(w->canvasWidget(), Qt::Key_Z, Qt::ControlModifier);
              settle(w);
              for (const TPoint& p : path)
                EXPECT_TRUE(whiteish(pixel(*w->Paper()->VRAM(), p))) << p.x << "," << p.y;
              // View > Grid shows the grid with its item checked; again hides it.
              QAction* grid = menuItem(f, "MenuView", "ActViewGrid");
              ASSERT_NE(grid, nullptr);
              ASSERT_TRUE(grid->isEnabled());
              EXPECT_FALSE(grid->isChecked());
              grid->trigger();
              pump();
              EXPECT_TRUE(w->input().FGridVisible);
              EXPECT_TRUE(menuItem(f, "MenuView", "ActViewGrid")->isChecked());
              grid->trigger();
              pump();
              EXPECT_FALSE(w->input().FGridVisible);
              EXPECT_FALSE(menuItem(f, "MenuView", "ActViewGrid")->isChecked());
            }),
            0);
}

// The program's own file dialogs as a user works them: Save As with the PNG filter picked and
// a bare name typed, Save As a document, File > Open with the document clicked in the list (the
// preview panel shows its thumbnail and size) and the filter kept for the next open, and a
// material set saved through the plain dialog the program installed.
TEST_F(ProgramTest, TheFileDialogsSaveAndOpenAsAUserWorksThem) {
  const QString folder = dir.path() + u'/';
  bool previewShown = false;
  QString sizeLabel;
  const int rc = run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    dragStroke(w);
    // Save As: the PNG entry (the fourth) picked, the name typed without extension.
    vg::test::onNextFileDialog([&](QFileDialog& d) {
      EXPECT_NE(dynamic_cast<CPrevOpenDialog*>(&d), nullptr);
      d.setDirectory(folder);
      vg::test::pickFilter(d, 4);
      vg::test::typeName(d, QStringLiteral("drawn"));
      QTest::keyClick(vg::test::fileNameEdit(d), Qt::Key_Return);
    });
    test::answerPngOptions(false);
    command(f, kFileSaveAs);
    const QString png = folder + QStringLiteral("drawn.png");
    ASSERT_TRUE(QFileInfo::exists(png));
    EXPECT_EQ(QImage(png).size(), QSize(1200, 900));
    EXPECT_EQ(QString::fromStdString(w->filePath), png);
    // Save As again as a document, the first entry picked: the field turns to "drawn.kxi".
    QString proposed;
    vg::test::onNextFileDialog([&](QFileDialog& d) {
      vg::test::pickFilter(d, 1);
      proposed = vg::test::fileNameEdit(d)->text();
      QTest::keyClick(vg::test::fileNameEdit(d), Qt::Key_Return);
    });
    command(f, kFileSaveAs);
    EXPECT_EQ(proposed, QStringLiteral("drawn.kxi"));
    const QString kxi = folder + QStringLiteral("drawn.kxi");
    ASSERT_TRUE(QFileInfo::exists(kxi));
    command(f, kFileClose);
    pump(10);
    ASSERT_TRUE(f.drawWindows().empty());
    // File > Open: the folder typed and entered, the document clicked; its thumbnail shows.
    vg::test::onNextFileDialog([&](QFileDialog& d) {
      vg::test::pickFilter(d, 1);
      d.setDirectory(folder);
      ASSERT_TRUE(vg::test::clickFile(d, kxi));
      auto& preview = dynamic_cast<CPrevOpenDialog&>(d);
      previewShown =
          preview.previewEnabled() && (preview.previewImage().getColor(63, 63) & 0xFFFFFFu) != 0;
      sizeLabel = preview.frame()->LabelSize->text();
      QMetaObject::invokeMethod(&d, "accept");
    });
    command(f, kFileOpen);
    TDrawWindow* opened = f.AC();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(QString::fromStdString(opened->filePath), kxi);
    EXPECT_EQ(opened->Paper()->PaperSize().x, 1200);
    const CAppProfile& p = appProfile();
    EXPECT_EQ(p.pictLoadExtIdx, 1);
    EXPECT_EQ(p.loadPath, folder);
    // The next open starts with the filter and in the folder the last one left.
    QString startFolder, startFilter;
    vg::test::onNextFileDialog([&](QFileDialog& d) {
      startFolder = d.directory().absolutePath() + u'/';
      startFilter = d.selectedNameFilter();
      QMetaObject::invokeMethod(&d, "reject");
    });
    command(f, kFileOpen);
    EXPECT_EQ(startFolder, folder);
    EXPECT_EQ(startFilter, QStringLiteral("Verdigrain (*.kxi)"));
    // A material set saved through the program's plain dialog.
    vg::test::onNextFileDialog([&](QFileDialog& d) {
      EXPECT_EQ(dynamic_cast<CPrevOpenDialog*>(&d), nullptr);
      d.setDirectory(folder);
      vg::test::typeName(d, QStringLiteral("mine"));
      QTest::keyClick(vg::test::fileNameEdit(d), Qt::Key_Return);
    });
    EXPECT_TRUE(programMaterials().gradients.save());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("mine.zgs")));
  });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(previewShown);
  EXPECT_EQ(sizeLabel, QString::fromUtf8("大きさ: 1200 × 900"));
}

// A grabbed screenshot after File > New and a stroke: the stroke and the paper show in the
// child window inside the main window.
TEST_F(ProgramTest, AScreenshotShowsThePaperAndTheStroke) {
  const QString shot = file(QStringLiteral("screen.png"));
  QPoint strokeAt, paperAt;
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    const std::vector<TPoint> path = dragStroke(w);
    ASSERT_FALSE(path.empty());
    pump(20);
    const TPoint mid = path[path.size() / 2];
    const TPoint view = w->geometry().PaperPos2ViewPos(mid, 0);
    strokeAt = w->canvasWidget()->mapTo(&f, QPoint(view.x, view.y));
    paperAt = w->canvasWidget()->mapTo(&f, QPoint(view.x, view.y + 50));
    ASSERT_TRUE(f.grab().save(shot));
  });
  QImage img(shot);
  ASSERT_FALSE(img.isNull());
  const QColor stroke = img.pixelColor(strokeAt), paper = img.pixelColor(paperAt);
  EXPECT_LT(stroke.lightness(), 100) << strokeAt.x() << "," << strokeAt.y();
  EXPECT_GT(paper.lightness(), 240) << paperAt.x() << "," << paperAt.y();
  if (const char* keep = std::getenv("VG_KEEP_SCREENSHOT")) QFile::copy(shot, keep);
}

// The clipboard as a user works it: a stroke painted, everything selected with Ctrl+A, copied
// with Ctrl+C and pasted with Ctrl+V: a new layer above holds the stroke's pixels. Ctrl+X cuts
// them out of the first layer; Image > Crop cuts the canvas to a smaller selection.
TEST_F(ProgramTest, CopyAndPasteThroughTheClipboardMakeALayerOfThePaintedPixels) {
  EXPECT_EQ(
      run([&](TMainForm& f) {
        command(f, kFileNew);
        TDrawWindow* w = f.AC();
        ASSERT_NE(w, nullptr);
        settle(w);
        TPaper* p = w->Paper();
        const std::vector<TPoint> path = dragStroke(w);
        ASSERT_FALSE(path.empty());
        const TPoint mid = path[path.size() / 2];
        const Integer painted = p->ActiveLayer();
        const auto layerAt = [&](Integer i, TPoint q) {
          const CLayerData* l = p->getLayer(i);
          return sBGRA::fromWord(l->Image()->getColor2(q.x + l->ViewPos().x, q.y + l->ViewPos().y));
        };
        ASSERT_TRUE(dark(layerAt(painted, mid)));
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        w->canvasWidget()->setFocus();
        pump();
        QTest::keyClick(w->canvasWidget(), Qt::Key_A, Qt::ControlModifier);
        pump();
        QTest::keyClick(w->canvasWidget(), Qt::Key_C, Qt::ControlModifier);
        pump();
        EXPECT_FALSE(QApplication::clipboard()->image().isNull());
        const Integer layers = p->getLayerCount();
        QTest::keyClick(w->canvasWidget(), Qt::Key_V, Qt::ControlModifier);
        settle(w);
        ASSERT_EQ(p->getLayerCount(), layers + 1);
        const Integer pasted = p->ActiveLayer();
        EXPECT_NE(pasted, painted);
        EXPECT_TRUE(dark(layerAt(pasted, mid)));
        EXPECT_EQ(layerAt(pasted, mid).a, layerAt(painted, mid).a);
        // Cut from the painted layer: its stroke is gone there, the pasted copy stays.
        p->EventLayerActive(p->FlowImage(), painted, emLayerImage);
        f.actions().updateAll();
        QAction* cut = menuItem(f, "MenuEdit", "ActEditCut");
        ASSERT_NE(cut, nullptr);
        ASSERT_TRUE(cut->isEnabled());
        cut->trigger();
        settle(w);
        EXPECT_EQ(layerAt(painted, mid).a, 0);
        EXPECT_TRUE(dark(layerAt(pasted, mid)));
        EXPECT_TRUE(dark(pixel(*p->VRAM(), mid)));
        // Image > Crop to a selection of the stroke's middle.
        ASSERT_TRUE(p->eventSelectRect(
            p->FlowImage(), p->ActiveLayer(), TPointF{Single(mid.x - 20), Single(mid.y - 10)},
            TPointF{Single(mid.x + 20), Single(mid.y + 10)}, matNew, false));
        QAction* crop = menuItem(f, "MenuImage", "ActImgTrim");
        ASSERT_NE(crop, nullptr);
        ASSERT_TRUE(crop->isEnabled());
        crop->trigger();
        settle(w);
        EXPECT_LE(p->PaperSize().x, 42);
        EXPECT_LE(p->PaperSize().y, 22);
        EXPECT_GE(p->PaperSize().x, 40);
        // The next File > New would offer the copied picture's size.
        QApplication::clipboard()->clear();
      }),
      0);
}

// Text typed on the canvas as a user types it: the text tool pressed on the paper opens a new
// text layer, the keys go into the text (a tool's letter too, Enter breaks the line), an input
// method composes in place, Ctrl+A and Ctrl+C put the text on the clipboard, Ctrl+Z and Ctrl+Y
// undo and redo inside the edit, Ctrl+V pastes, and Esc drops the new layer again.
TEST_F(ProgramTest, TextTypedOnTheCanvasGoesIntoANewTextLayer) {
  EXPECT_EQ(run([&](TMainForm& f) {
              command(f, kFileNew);
              TDrawWindow* w = f.AC();
              ASSERT_NE(w, nullptr);
              settle(w);
              TPaper* p = w->Paper();
              const Integer layers = p->getLayerCount();
              ASSERT_NE(f.toolForm(), nullptr);
              f.toolForm()->setToolSubMode(tskFillText);
              w->input().updateEventProcs(false);
              f.activateWindow();
              ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
              QWidget* canvas = w->canvasWidget();
              const QPoint at(canvas->width() / 2, canvas->height() / 2);
              QTest::mouseMove(canvas, at);
              QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
              pump();
              ASSERT_TRUE(p->HasCustomTextEditor());
              EXPECT_EQ(p->getLayerCount(), layers + 1);
              EXPECT_TRUE(f.actions().gateState().editingText);
              EXPECT_EQ(QApplication::focusWidget(), canvas);
              EXPECT_TRUE(textTakesKeys(w->input()));
              QTest::keyClicks(canvas, QStringLiteral("ab"));
              QTest::keyClick(canvas, Qt::Key_Return);
              QTest::keyClicks(canvas, QStringLiteral("b"));
              pump();
              TFontTextEditor* ed = paperTextEditor(*p);
              ASSERT_NE(ed, nullptr);
              EXPECT_EQ(ed->getText(), u"ab\r\nb");
              EXPECT_EQ(f.toolForm()->toolSubMode(), tskFillText);
              // An input method composes in place, then commits.
              EXPECT_TRUE(canvas->testAttribute(Qt::WA_InputMethodEnabled));
              for (const QString& preedit : {QStringLiteral("か"), QStringLiteral("かんじ")}) {
                QInputMethodEvent compose(preedit, {});
                QCoreApplication::sendEvent(canvas, &compose);
              }
              EXPECT_EQ(ed->getText(), u"ab\r\nbかんじ");
              QInputMethodEvent commit;
              commit.setCommitString(QStringLiteral("漢字"));
              QCoreApplication::sendEvent(canvas, &commit);
              pump();
              EXPECT_EQ(ed->getText(), u"ab\r\nb漢字");
              QTest::keyClick(canvas, Qt::Key_A, Qt::ControlModifier);
              QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
              pump();
              EXPECT_EQ(QApplication::clipboard()->text().remove(QLatin1Char('\r')),
                        QStringLiteral("ab\nb漢字"));
              // The commit is one step of the edit's own undo; the document's undo is untouched.
              const Integer undos = p->getUndoMngr()->getUndoCnt();
              QTest::keyClick(canvas, Qt::Key_Right);
              QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
              pump();
              EXPECT_EQ(ed->getText(), u"ab\r\nb");
              QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
              pump();
              EXPECT_EQ(ed->getText(), u"ab\r\nb漢字");
              EXPECT_EQ(p->getUndoMngr()->getUndoCnt(), undos);
              // The redo selects what it put back, so Ctrl+V replaces the 漢字 it reinserted;
              // with the caret after it, the whole copied text goes in, 漢字 included.
              EXPECT_EQ(ed->getSelectText(), u"漢字");
              QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
              pump();
              EXPECT_EQ(ed->getText(), u"ab\r\nbab\r\nb漢字");
              QTest::keyClick(canvas, Qt::Key_End);
              QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
              pump();
              EXPECT_EQ(ed->getText(), u"ab\r\nbab\r\nb漢字ab\r\nb漢字");
              QTest::keyClick(canvas, Qt::Key_Escape);
              settle(w);
              EXPECT_FALSE(p->HasCustomTextEditor());
              EXPECT_EQ(p->getLayerCount(), layers);
              QApplication::clipboard()->clear();
            }),
            0);
}

// The font window beside a new text: the text tool pressed on the paper shows "文字入力"
// (the canvas keeps the keys), 48 typed into its size, the text typed, OK: the text layer holds
// the text at 48 points and the window is gone.
TEST_F(ProgramTest, TheFontWindowSetsTheSizeOfANewText) {
  EXPECT_EQ(run([&](TMainForm& f) {
              command(f, kFileNew);
              TDrawWindow* w = f.AC();
              ASSERT_NE(w, nullptr);
              settle(w);
              TPaper* p = w->Paper();
              f.toolForm()->setToolSubMode(tskFillText);
              w->input().updateEventProcs(false);
              f.activateWindow();
              ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
              QWidget* canvas = w->canvasWidget();
              const QPoint at(canvas->width() / 3, canvas->height() / 3);
              QTest::mouseMove(canvas, at);
              QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
              pump();
              ASSERT_TRUE(p->HasCustomTextEditor());
              TFontWindow2* fw = nullptr;
              for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* c = dynamic_cast<TFontWindow2*>(t); c != nullptr && c->isVisible())
                  fw = c;
              ASSERT_NE(fw, nullptr);
              EXPECT_EQ(fw->windowTitle(), QStringLiteral("文字入力"));
              EXPECT_EQ(QApplication::focusWidget(), canvas);
              // 48 typed into the size (a click activates the window), then the text: the keys
              // go to the edit again.
              fw->activateWindow();
              ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == fw; }));
              QTest::mouseClick(fw->NumSize, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
              auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
              ASSERT_NE(edit, nullptr);
              ASSERT_TRUE(fw->isAncestorOf(edit));
              edit->selectAll();
              QTest::keyClicks(edit, QStringLiteral("48"));
              QTest::keyClick(edit, Qt::Key_Return);
              pump();
              EXPECT_EQ(fw->pointNum(), 48);
              QWidget* typing = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                                       : static_cast<QWidget*>(fw);
              QTest::keyClicks(typing, QStringLiteral("ab"));
              pump();
              TFontTextEditor* ed = paperTextEditor(*p);
              ASSERT_NE(ed, nullptr);
              EXPECT_EQ(ed->getText(), u"ab");
              // While the face list has the focus its keys are its own: neither typed nor a
              // tool's letter.
              fw->cmbBoxFaceName->setFocus();
              ASSERT_TRUE(fw->IsHandled());
              QTest::keyClick(fw->cmbBoxFaceName, Qt::Key_B);
              pump();
              EXPECT_EQ(ed->getText(), u"ab");
              EXPECT_EQ(f.toolForm()->toolSubMode(), tskFillText);
              QTest::mouseClick(fw->ButtonOK, Qt::LeftButton);
              settle(w);
              EXPECT_FALSE(p->HasCustomTextEditor());
              const CLayerData* l = p->getActiveLayerData();
              ASSERT_NE(l, nullptr);
              ASSERT_EQ(l->LayerType(), ltText);
              ASSERT_NE(l->textList(), nullptr);
              ASSERT_EQ(l->textList()->count(), 2);
              for (Integer i = 0; i < 2; ++i) {
                const TEditTextData* c = l->textList()->get(i);
                ASSERT_NE(c->FFontData, nullptr);
                ASSERT_NE(c->FFontData->FFont, nullptr);
                EXPECT_EQ(c->FFontData->FFont->size, 48);
              }
              EXPECT_EQ(appProfile().fontPoint, 48);
              QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
              for (QWidget* t : QApplication::topLevelWidgets())
                EXPECT_EQ(dynamic_cast<TFontWindow2*>(t), nullptr);
            }),
            0);
}

// The layer pane of the program's own palette: its new-layer button adds a layer to the active
// document, and the pane's list shows it selected.
TEST_F(ProgramTest, TheLayerPanesNewButtonAddsALayerThatItsListShows) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    settle(w);
    TToolForm* tool = f.toolForm();
    ASSERT_NE(tool, nullptr);
    TLayerListView* list = tool->LayerList();
    ASSERT_EQ(list->DrawWindow(), w);
    ASSERT_EQ(list->GetItemCount(), 1);
    QWidget* button = tool->Control(QStringLiteral("FBtnLyrNew"));
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    pump(20);
    ASSERT_EQ(w->Paper()->getLayerCount(), 2);
    EXPECT_EQ(list->GetItemCount(), 2);
    const Integer row = list->GetSelectIndex();
    EXPECT_EQ(list->LayerOfRow(row), w->Paper()->ActiveLayer());
    EXPECT_EQ(list->GetItemName(row).toStdString(), w->Paper()->getActiveLayerData()->Caption());
    EXPECT_EQ(w->Paper()->getActiveLayerData()->Caption(), "レイヤー2");
    EXPECT_TRUE(w->windowTitle().contains(u'*'));
  });
}

// Layer > Properties and Select > Expand open the program's own dialogs: a name typed into the
// properties dialog and Enter rename the layer in one recorded, undoable step, and the list
// shows the name; 3 typed into the expand dialog and Enter grow the selection by three pixels on
// every side.
TEST_F(ProgramTest, ANameAndAnAmountTypedIntoTheLayerAndSelectionDialogsTakeEffect) {
  EXPECT_EQ(run([&](TMainForm& f) {
              command(f, kFileNew);
              TDrawWindow* w = f.AC();
              ASSERT_NE(w, nullptr);
              settle(w);
              TPaper& p = *w->Paper();
              const CEventRecorder* rec = eventRecorderOf(p);
              ASSERT_NE(rec, nullptr);
              const auto trigger = [&](const char* name) {
                QAction* a = f.actions().actionNamed(name);
                ASSERT_NE(a, nullptr) << name;
                f.actions().updateAll();
                ASSERT_TRUE(a->isEnabled()) << name;
                a->trigger();
                settle(w);
              };
              Cardinal events = rec->eventCnt;
              Integer undos = p.getUndoMngr()->getUndoCnt();
              QString offered;
              vg::test::whenModal<dialogs::TFormLayerOption>([&](dialogs::TFormLayerOption& d) {
                offered = d.EdtLayerName->text();
                vg::test::typeInto(d.EdtLayerName, "Sea view");
                QTest::keyClick(d.EdtLayerName, Qt::Key_Return);
              });
              trigger("ActLyrOpt");
              EXPECT_EQ(offered.toStdString(), "レイヤー1");
              EXPECT_EQ(p.getActiveLayerData()->Caption(), "Sea view");
              EXPECT_EQ(rec->eventCnt, events + 1);
              EXPECT_EQ(p.getUndoMngr()->getUndoCnt(), undos + 1);
              EXPECT_TRUE(w->windowTitle().contains(u'*'));
              TLayerListView* list = f.toolForm()->LayerList();
              EXPECT_EQ(list->GetItemName(list->GetSelectIndex()).toStdString(), "Sea view");

              // A box from (100, 200) to (160, 260), both corners' pixels selected.
              ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{100, 200},
                                            TPointF{160, 260}, matNew, false));
              const auto selected = [&](Integer x, Integer y) {
                const CMaskData* m = p.getActiveMaskData();
                const Integer mx = x + m->viewPos().x, my = y + m->viewPos().y;
                return mx >= 0 && my >= 0 && mx < m->Image()->Width() &&
                       my < m->Image()->Height() && m->Image()->PixelGet(mx, my) > 0;
              };
              ASSERT_TRUE(selected(100, 230));
              ASSERT_FALSE(selected(99, 230));
              events = rec->eventCnt;
              undos = p.getUndoMngr()->getUndoCnt();
              QString caption;
              vg::test::whenModal<dialogs::TFormSelExt>([&](dialogs::TFormSelExt& d) {
                caption = d.windowTitle();
                vg::test::typeInto(d.EdtValue, "3");
                QTest::keyClick(d.EdtValue, Qt::Key_Return);
              });
              trigger("ActSelExp");
              EXPECT_EQ(caption.toStdString(), "選択範囲の拡張");
              // Three more pixels on each side, in the middle of each edge.
              for (const auto& [in, out] : {std::pair{TPoint{97, 230}, TPoint{96, 230}},
                                            std::pair{TPoint{163, 230}, TPoint{164, 230}},
                                            std::pair{TPoint{130, 197}, TPoint{130, 196}},
                                            std::pair{TPoint{130, 263}, TPoint{130, 264}}}) {
                EXPECT_TRUE(selected(in.x, in.y)) << in.x << "," << in.y;
                EXPECT_FALSE(selected(out.x, out.y)) << out.x << "," << out.y;
              }
              EXPECT_EQ(rec->eventCnt, events + 1);
              EXPECT_EQ(p.getUndoMngr()->getUndoCnt(), undos + 1);
            }),
            0);
}

// The ruler pane of the program's own palette: its new button opens the new-ruler dialog, whose
// kind and opacity (typed as a user types them) make the ruler after the active one; the edit
// button then takes the ruler tool and gives the pencil back.
TEST_F(ProgramTest, TheRulerPanesNewButtonMakesTheDialogsRulerAndItsEditButtonEditsIt) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    settle(w);
    TToolForm* tool = f.toolForm();
    ASSERT_NE(tool, nullptr);
    TPaper& p = *w->Paper();
    const Integer before = p.getRulerCount();
    tool->RulerList()->SetSelectIndex(0);
    pump();
    bool answered = false;
    auto* t = new QTimer(qApp);
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, t, [t, &answered] {
      auto* d = dynamic_cast<dialogs::TFormNewRuler*>(QApplication::activeModalWidget());
      if (d == nullptr) return;
      t->stop();
      t->deleteLater();
      answered = true;
      d->TypeComboBox->setCurrentIndex(3);
      d->OpaqueEdit->setFocus();
      d->OpaqueEdit->selectAll();
      QTest::keyClicks(d->OpaqueEdit, QStringLiteral("50"));
      d->OkButton->click();
    });
    t->start();
    QWidget* btnNew = tool->Control(QStringLiteral("FBtnRulerNew"));
    ASSERT_TRUE(btnNew->isVisible());
    ASSERT_TRUE(btnNew->isEnabled());
    QTest::mouseClick(btnNew, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    pump(20);
    ASSERT_TRUE(answered);
    ASSERT_EQ(p.getRulerCount(), before + 1);
    EXPECT_EQ(p.getActiveRulerIndex(), 1);
    const TRulerData* made = p.getActiveRulerData();
    EXPECT_EQ(made->rulerType(), typeRulerPersOne);
    EXPECT_EQ(made->dens(), 128);
    EXPECT_EQ(tool->RulerList()->GetItemCount(), before + 1);
    EXPECT_TRUE(w->windowTitle().contains(u'*'));
    // Ruler editing: the ruler tool in the window, then the tool from before.
    const TToolDetail pencil = tool->FToolMode;
    QWidget* edit = tool->Control(QStringLiteral("FBtnRuler"));
    ASSERT_TRUE(edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    pump();
    EXPECT_EQ(tool->FToolMode, tdRuler);
    EXPECT_EQ(w->input().GetToolSubMode(), tskRuler);
    // The option pane shows the new ruler's options.
    ASSERT_NE(tool->FrameOptRuler(), nullptr);
    EXPECT_TRUE(tool->FrameOptRuler()->isVisible());
    EXPECT_EQ(tool->FrameOptRuler()->Opacity.value->text(), QStringLiteral("50"));
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    pump();
    EXPECT_EQ(tool->FToolMode, pencil);
    EXPECT_EQ(w->input().GetToolSubMode(), tskDrawLocus);
  });
}

// A row of a palette list dragged onto a drawing window as a user drags it: a press on the row
// and a move past the drag distance start the list's drag; its enter and drop then reach the
// window under the pointer (offscreen there is no pointer for the toolkit's own drag loop).
// The press is at column x of the row (past its eye, clear of its name). Answers whether the
// window took the drop.
bool dragRowOnto(ui::TkXListView* list, Integer row, Integer x, TDrawWindow* target) {
  const TRect rc = list->GetItemRect(row);
  const QPoint press(2 + rc.x0 + x, 2 + (rc.y0 + rc.y1) / 2);
  QWidget* canvas = target->canvasWidget();
  const QPoint at = canvas->mapTo(target, QPoint(canvas->width() / 2, canvas->height() / 2));
  bool dropped = false;
  const ui::TListDragRunner old = ui::SetListDragRunner([&](QDrag& drag) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, drag.mimeData(), Qt::LeftButton,
                    {});
    QCoreApplication::sendEvent(target, &drop);
    dropped = drop.isAccepted();
    return dropped ? drop.dropAction() : Qt::IgnoreAction;
  });
  QTest::mousePress(list, Qt::LeftButton, {}, press);
  // The list's drag starts once the pointer has left the pressed row's cell.
  const int h = int(list->GetItemHeight());
  for (int dy = h / 3; dy <= 2 * h && !dropped; dy += h / 3)
    QTest::mouseMove(list, press + QPoint(0, row > 0 ? -dy : dy));
  ui::SetListDragRunner(old);
  pump();
  return dropped;
}

// Two documents: the painted layer, the saved selection and the ruler of the one the palette
// shows, each dragged from its list onto the other document's window, arrive there as copies
// (one recorded step each); the source document keeps its own.
TEST_F(ProgramTest, LayersSelectionsAndRulersDraggedFromThePaletteOntoAnotherWindowAreCopied) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* dst = f.AC();
    ASSERT_NE(dst, nullptr);
    settle(dst);
    command(f, kFileNew);
    TDrawWindow* src = f.AC();
    ASSERT_NE(src, nullptr);
    ASSERT_NE(src, dst);
    settle(src);
    TPaper& sp = *src->Paper();
    TPaper& dp = *dst->Paper();
    const std::vector<TPoint> path = dragStroke(src);
    ASSERT_FALSE(path.empty());
    const TPoint mid = path[path.size() / 2];
    TToolForm* tool = f.toolForm();
    ASSERT_NE(tool, nullptr);
    TLayerListView* layers = tool->LayerList();
    ASSERT_EQ(layers->DrawWindow(), src);
    const Integer srcLayers = sp.getLayerCount(), dstLayers = dp.getLayerCount();
    const Integer dstUndos = dp.getUndoMngr()->getUndoCnt();
    Integer row = -1;
    for (Integer r = 0; r < layers->GetItemCount(); ++r)
      if (layers->LayerOfRow(r) == sp.ActiveLayer()) row = r;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(dragRowOnto(layers, row, 150, dst));
    settle(dst);
    ASSERT_EQ(dp.getLayerCount(), dstLayers + 1);
    EXPECT_EQ(sp.getLayerCount(), srcLayers);
    const CLayerData* copy = dp.getActiveLayerData();
    EXPECT_EQ(copy->Caption(), sp.getActiveLayerData()->Caption());
    EXPECT_TRUE(dark(sBGRA::fromWord(
        copy->Image()->getColor2(mid.x + copy->ViewPos().x, mid.y + copy->ViewPos().y))));
    EXPECT_TRUE(dark(pixel(*dp.VRAM(), mid)));
    EXPECT_EQ(dp.getUndoMngr()->getUndoCnt(), dstUndos + 1);
    EXPECT_TRUE(dst->windowTitle().contains(u'*'));

    // The saved selection: a rectangle round the stroke's middle.
    ASSERT_TRUE(sp.eventSelectRect(sp.FlowImage(), sp.ActiveLayer(),
                                   TPointF{Single(mid.x - 20), Single(mid.y - 10)},
                                   TPointF{Single(mid.x + 20), Single(mid.y + 10)}, matNew, false));
    tool->UpdateMaskView();
    pump();
    const Integer dstMasks = dp.getMaskCount();
    // The mask and ruler panes share their place with others: their tabs are brought up.
    tool->View(pvMask)->SetTabState(ui::tsActive);
    pump();
    TMaskListView* masks = tool->MaskList();
    ASSERT_TRUE(masks->isVisible());
    ASSERT_EQ(masks->DrawWindow(), src);
    ASSERT_TRUE(dragRowOnto(masks, masks->GetSelectIndex(), 10, dst));
    settle(dst);
    ASSERT_EQ(dp.getMaskCount(), dstMasks + 1);
    const CMaskData* m = dp.__getMaskMngr()->getActiveMask();
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->getMaskValue(mid.x, mid.y) & 0xFF, 0u);
    EXPECT_EQ(m->getMaskValue(mid.x + 40, mid.y) & 0xFF, 0u);
    EXPECT_EQ(dp.getUndoMngr()->getUndoCnt(), dstUndos + 2);

    // The ruler the source's list selects.
    tool->View(pvRuler)->SetTabState(ui::tsActive);
    pump();
    TRulerListView* rulers = tool->RulerList();
    ASSERT_TRUE(rulers->isVisible());
    ASSERT_GT(sp.getRulerCount(), 0);
    const Integer dstRulers = dp.getRulerCount();
    ASSERT_GE(rulers->SelectIndex(), 0);
    ASSERT_TRUE(dragRowOnto(rulers, rulers->SelectIndex(), 10, dst));
    settle(dst);
    ASSERT_EQ(dp.getRulerCount(), dstRulers + 1);
    ASSERT_NE(sp.getActiveRulerData(), nullptr);
    EXPECT_EQ(dp.getActiveRulerData()->rulerType(), sp.getActiveRulerData()->rulerType());
    EXPECT_EQ(dp.getActiveRulerData()->title(), sp.getActiveRulerData()->title());
    EXPECT_EQ(dp.getUndoMngr()->getUndoCnt(), dstUndos + 3);
  });
}

// The navigator pane's menu in the program: "最大サイズの指定..." opens the real size dialog with
// the navigator's size; the sizes typed there become its maximum size, checked in the menu.
TEST_F(ProgramTest, TheNavigatorsCustomSizeItemTakesTheSizeTypedInItsDialog) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TToolForm* tool = f.toolForm();
    ASSERT_NE(tool, nullptr);
    ui::TPreviewControl* nav = tool->Preview();
    tool->MenuItem(QStringLiteral("MenuNavigator64"))->trigger();
    ASSERT_EQ(nav->ForceSize(), (sSize{64, 64}));
    bool shown64 = false, answered = false;
    auto* t = new QTimer(qApp);
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, t, [t, &shown64, &answered] {
      auto* d = dynamic_cast<dialogs::TFormForce*>(QApplication::activeModalWidget());
      if (d == nullptr) return;
      t->stop();
      t->deleteLater();
      shown64 = d->EdtWidth->text() == QStringLiteral("64");
      for (auto [edit, text] : {std::pair{d->EdtWidth, "200"}, std::pair{d->EdtHeight, "100"}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
      }
      answered = true;
      d->ButtonOK->click();
    });
    t->start();
    QMenu* menu = tool->Menu(QStringLiteral("PopNavigator"));
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    tool->MenuItem(QStringLiteral("MenuNavigatorCustom"))->trigger();
    pump();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(shown64);
    EXPECT_TRUE(nav->UseForce());
    EXPECT_EQ(nav->ForceSize(), (sSize{200, 100}));
    emit menu->aboutToShow();
    EXPECT_TRUE(tool->MenuItem(QStringLiteral("MenuNavigatorCustom"))->isChecked());
    EXPECT_FALSE(tool->MenuItem(QStringLiteral("MenuNavigator64"))->isChecked());
  });
}

// A recorded stroke replayed in the program: during the replay the palette shows the event
// frame with the stroke's colour and the hand tool, the painting tools disabled; after it the
// report is answered and the pencil is back.

TEST_F(ProgramTest, AReplayShowsItsColourAndBrushInThePaletteAndGivesThePencilBack) {
  run([&](TMainForm& f) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("red.zv6"));
    {
      vg::test::ReplayDoc d(64, 48);
      TBrushParam b = vg::test::brushOf(0, 5.0f);
      b.color = sBGRA::fromWord(0xFFFF0000u);
      d.brush(b);
      d.stroke.m_drawColor = 0xFF0000;
      d.draw(8, 10, 24);
      ASSERT_TRUE(saveEventFile(path.toStdString(), d.rec(), true, true, -1, -1));
    }
    TToolForm* tool = f.toolForm();
    ASSERT_NE(tool, nullptr);
    const TToolDetail before = tool->FToolMode;
    bool reported = false;
    answerPlaybackReport(reported);
    appProfile().eventWait = 0;
    bool exportAsked = false;
    answerEventExport(exportAsked);
    TDrawWindow* w = f.openFile(path);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(exportAsked);
    EXPECT_TRUE(tool->FIsPlay);
    EXPECT_EQ(tool->FLastTool[ssNib], tkGrabber);
    EXPECT_FALSE(tool->ToolButton(tkPencil)->isEnabled());
    ASSERT_NE(tool->FrameOptEvent(), nullptr);
    EXPECT_TRUE(tool->FrameOptEvent()->isVisible());
    bool sawRed = false;
    for (int i = 0; i < 4000 && w->m_eventPlaying; ++i) {
      pump(2);
      const ui::TColor32 fg =
          ui::PickerValueToColor32(tool->FrameOptEvent()->FColorCell->GetForegroundColor(), 255);
      if ((fg.bgra() & 0xFFFFFFu) == 0xFF0000u) sawRed = true;
    }
    EXPECT_FALSE(w->m_eventPlaying);
    pump(20);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(sawRed);
    EXPECT_FALSE(tool->FIsPlay);
    EXPECT_EQ(tool->FToolMode, before);
    EXPECT_TRUE(tool->ToolButton(tkPencil)->isEnabled());
    EXPECT_TRUE(tool->FrameOptEvent()->isHidden());
  });
}

// A recording opened from the program asks for the export settings without a Cancel button;
// the user clears "show this dialog" there, so the next recording opens without it, and the
// Event menu's item still opens it, with Cancel.
TEST_F(ProgramTest, TheExportSettingsComeUpWithARecordingUntilTheUserSwitchesThemOff) {
  run([&](TMainForm& f) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.zv6"));
    {
      vg::test::ReplayDoc d(64, 48);
      d.brush(vg::test::brushOf(0, 5.0f));
      d.draw(8, 10, 24);
      ASSERT_TRUE(saveEventFile(path.toStdString(), d.rec(), true, true, -1, -1));
    }
    appProfile().eventWait = 0;
    appProfile().ShowDialogOnOpenEvent = true;
    appProfile().ExportSerialImages = false;
    appProfile().ExportGIFAnimation = false;
    // A second copy: opening the same file again would only bring its window forward.
    const QString again = dir.filePath(QStringLiteral("again.zv6"));
    ASSERT_TRUE(QFile::copy(path, again));
    const auto replay = [&f](const QString& path, std::function<void(TFormEventExport&)> answer) {
      bool reported = false;
      answerPlaybackReport(reported);
      if (answer) vg::test::whenModal<TFormEventExport>(answer);
      TDrawWindow* w = f.openFile(path);
      ASSERT_NE(w, nullptr);
      // The replay ends with its report, which the answer closes.
      for (int i = 0; i < 4000 && !reported; ++i) pump(2);
      ASSERT_TRUE(reported);
      pump(20);
    };
    bool withoutCancel = false;
    replay(path, [&withoutCancel](TFormEventExport& d) {
      withoutCancel = !d.ButtonCancel->isVisible();
      d.ChkOpenDialog->click();
      QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    });
    EXPECT_TRUE(withoutCancel);
    EXPECT_FALSE(appProfile().ShowDialogOnOpenEvent);
    // The second opening shows no dialog (one would wait here unanswered).
    replay(again, nullptr);
    bool menuWithCancel = false;
    vg::test::whenModal<TFormEventExport>([&menuWithCancel](TFormEventExport& d) {
      menuWithCancel = d.ButtonCancel->isVisible();
      QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
    });
    QAction* settings = menuItem(f, "MenuEvent", "ActEventSaveSetting");
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    pump();
    EXPECT_TRUE(menuWithCancel);
  });
}

// Save As a PNG asks for the alpha choice, starting on the last one made, and the file has
// what was chosen: 24 bit over the white paper, or with alpha where nothing was painted.
TEST_F(ProgramTest, SaveAsPngAsksWhetherTheFileKeepsAlpha) {
  run([&](TMainForm& f) {
    test::answerNewDocument({"200", "100", "72", utpixel, true});
    f.actions().actionOf(kFileNew)->trigger();
    pump();
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    settle(w);
    const std::vector<TPoint> path = dragStroke(w);
    ASSERT_FALSE(path.empty());
    struct Case {
      const char* name;
      bool transparent;
    };
    bool last = appProfile().pngTransparent;
    for (const Case& c :
         {Case{"opaque.png", false}, Case{"alpha.png", true}, Case{"again.png", true}}) {
      SCOPED_TRACE(c.name);
      const QString png = file(QString::fromLatin1(c.name));
      answerFileDialog(png);
      const auto options = test::answerPngOptions(c.transparent);
      command(f, kFileSaveAs);
      ASSERT_TRUE(options->shown);
      EXPECT_EQ(options->startedTransparent, last);
      last = c.transparent;
      const QImage img(png);
      ASSERT_FALSE(img.isNull());
      EXPECT_EQ(img.size(), QSize(200, 100));
      EXPECT_EQ(img.hasAlphaChannel(), c.transparent);
      const QColor away = img.pixelColor(5, 5);
      EXPECT_EQ(away.alpha(), c.transparent ? 0 : 255);
      // Without alpha the untouched paper is written over the white canvas.
      EXPECT_TRUE(c.transparent || (away.red() > 240 && away.green() > 240 && away.blue() > 240))
          << away.name().toStdString();
      const QColor painted = img.pixelColor(path[path.size() / 2].x, path[path.size() / 2].y);
      EXPECT_GT(painted.alpha(), 200);
      EXPECT_LT(painted.red(), 96);
    }
  });
}

// File > New through the new-document dialog as a user fills it: a size typed in millimetres
// at 254 dpi makes a window whose paper is that size in pixels; the next start's dialog opens
// on the same slot with the millimetres kept, and Cancel makes no window.
TEST_F(ProgramTest, FileNewMakesThePaperSizeTypedInMillimetres) {
  run([&](TMainForm& f) {
    test::answerNewDocument({"100", "50", "254", utmm, false});
    f.actions().actionOf(kFileNew)->trigger();
    pump();
    TDrawWindow* w = f.AC();
    expectVisibleWindow(f, w);
    ASSERT_NE(w->Paper(), nullptr);
    EXPECT_EQ(w->Paper()->PaperSize(), (sSize{1000, 500}));
    EXPECT_EQ(w->Paper()->PaperDPI(), 254);
    settle(w);
    EXPECT_TRUE(whiteish(pixel(*w->Paper()->VRAM(), {500, 250})));
  });
  run([&](TMainForm& f) {
    QString unit, width;
    bool shown = false;
    auto* t = new QTimer(qApp);
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, t, [&, t] {
      auto* d = dynamic_cast<dialogs::TFormNew*>(QApplication::activeModalWidget());
      if (d == nullptr) return;
      t->stop();
      t->deleteLater();
      shown = true;
      unit = d->CmbWidth->currentText();
      width = d->EdtWidth->text();
      d->ButtonCancel->click();
    });
    t->start();
    f.actions().actionOf(kFileNew)->trigger();
    pump();
    EXPECT_TRUE(shown);
    EXPECT_EQ(unit, "mm");
    EXPECT_EQ(width, "100");
    EXPECT_TRUE(f.drawWindows().empty());
  });
}

// The user types a brush size into the option pane: the next stroke is that wide, the one
// before keeps its width.
TEST_F(ProgramTest, ABrushSizeTypedIntoTheOptionPaneWidensTheNextStroke) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    const std::vector<TPoint> thin = dragStroke(w, -60);
    ASSERT_FALSE(thin.empty());
    const Integer before = strokeThickness(*w->Paper()->VRAM(), thin[thin.size() / 2]);
    EXPECT_GE(before, 1);
    EXPECT_LE(before, 4);

    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    auto* size = palette->findChild<QWidget*>(QStringLiteral("edtBrushMaxRadius"));
    if (size == nullptr) {
      for (TkXDockView* v : palette->Views())
        if (v != nullptr && size == nullptr)
          size = v->findChild<QWidget*>(QStringLiteral("edtBrushMaxRadius"));
    }
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(size)->text(), QStringLiteral("2.0"));
    QTest::mouseClick(size, Qt::LeftButton, Qt::NoModifier, QPoint(size->width() / 2, 8));
    ui::TCaptureNumEdit* editor = ui::CaptureNumEdit();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("24"));
    QTest::keyClick(editor, Qt::Key_Return);
    pump();
    EXPECT_EQ(qobject_cast<QLabel*>(size)->text(), QStringLiteral("24"));
    EXPECT_FLOAT_EQ(palette->paintParam().GetDiameter(), 24.0f);
    EXPECT_FLOAT_EQ(w->Paper()->getStrokeMngr6()->Parameter().diameter, 24.0f);

    const std::vector<TPoint> wide = dragStroke(w, 60);
    ASSERT_FALSE(wide.empty());
    const TTC& vram = *w->Paper()->VRAM();
    const Integer after = strokeThickness(vram, wide[wide.size() / 2]);
    EXPECT_GE(after, 20) << before;
    EXPECT_LE(after, 28);
    EXPECT_EQ(strokeThickness(vram, thin[thin.size() / 2]), before);
  });
}

// A brush preset clicked in the brush-set pane is the brush of the next stroke: a wide pencil
// preset kept in the set, the thin default one, then the wide one again.
TEST_F(ProgramTest, ABrushPresetChosenInTheBrushSetPaneDrawsTheNextStroke) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    ui::TPenMethodListView* list = palette->PenMtdList();
    ASSERT_NE(list, nullptr);
    list->parentWidget()->resize(240, 400);
    const auto click = [&](Integer row) {
      const TRect r = list->GetItemRect(row);
      QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier,
                        QPoint((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2));
      pump();
    };
    // The pencil's presets: the current one made 2 wide, and a copy made 24 wide, both kept
    // in the set (which lives as long as the process: other tests may have changed it).
    const Integer thin = list->GetSelectIndex();
    ASSERT_GE(thin, 0);
    TFrameOptBrush& frame = *palette->FrameOptBrush()->FrameOptBrush;
    frame.Size().num->SetValue(2);
    palette->OptionSave();
    palette->Menu(QStringLiteral("PopBrush"))->aboutToShow();
    palette->MenuItem(QStringLiteral("MenuBrushDuplicate"))->trigger();
    const Integer wide = list->GetSelectIndex();
    ASSERT_NE(wide, thin);
    frame.Size().num->SetValue(24);
    palette->OptionSave();

    click(thin);
    EXPECT_EQ(list->GetSelectIndex(), thin);
    EXPECT_FLOAT_EQ(w->Paper()->getStrokeMngr6()->Parameter().diameter, 2.0f);
    const std::vector<TPoint> a = dragStroke(w, -60);
    ASSERT_FALSE(a.empty());
    const Integer before = strokeThickness(*w->Paper()->VRAM(), a[a.size() / 2]);
    EXPECT_LE(before, 4);

    click(wide);
    EXPECT_EQ(list->GetSelectIndex(), wide);
    EXPECT_FLOAT_EQ(palette->paintParam().GetDiameter(), 24.0f);
    const std::vector<TPoint> b = dragStroke(w, 60);
    ASSERT_FALSE(b.empty());
    const Integer after = strokeThickness(*w->Paper()->VRAM(), b[b.size() / 2]);
    EXPECT_GE(after, 20) << before;
    EXPECT_LE(after, 28);
    // The thin preset current again for the tests after this one.
    click(thin);
  });
}

// Nothing changes the brush in the middle of a stroke: a size key and a colour chosen while
// the pen is down reach the window's brush once the stroke has ended.
TEST_F(ProgramTest, ABrushChangedDuringAStrokeTakesEffectAtItsEnd) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    const TBrushParam& brush = w->Paper()->getStrokeMngr6()->Parameter();
    ASSERT_FLOAT_EQ(brush.diameter, 2.0f);
    QWidget* canvas = w->canvasWidget();
    const sSize vp = w->geometry().FViewportSize;
    const QPoint from(vp.x / 2 - 60, vp.y / 2);
    QTest::mouseMove(canvas, from);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(canvas, from + QPoint(12, 0));
    pump();
    palette->SetPenNibSizeNext(false);
    palette->SetForegroundColor(0xFF0000FFu);
    EXPECT_FLOAT_EQ(palette->paintParam().GetDiameter(), 2.5f);
    EXPECT_FLOAT_EQ(brush.diameter, 2.0f);
    EXPECT_EQ(brush.color.word() & 0xFFFFFFu, 0u);
    QTest::mouseMove(canvas, from + QPoint(40, 0));
    pump();
    EXPECT_FLOAT_EQ(brush.diameter, 2.0f);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 0));
    settle(w);
    pump(30);
    EXPECT_FLOAT_EQ(brush.diameter, 2.5f);
    EXPECT_EQ(brush.color.word() & 0xFFFFFFu, 0x0000FFu);
    // The colours are kept for the next start: the later tests paint in black.
    palette->InitColor();
  });
}

// A stroke painted at paint level kX4 or kX5 goes through that generation's engine, as the
// stroke's recording replays it: the replayed document has the same pixels. Cases: the
// version-4 and version-5 pencils as working settings, and the blur of the brush set (a
// version-4 method) over a stroke of the current pencil.
TEST_F(ProgramTest, AStrokeAtAnOlderPaintLevelPaintsAsItsRecordingReplays) {
  struct Case {
    TToolDetail detail;
    ePaintLevel level;
    bool settings;  // the detail's own paint mode as the working settings
    bool over;      // painted over a stroke of the current pencil
  };
  const Case cases[] = {{tdPencil4, PAINT_LEVEL_kX4, true, false},
                        {tdPencil5, PAINT_LEVEL_kX5, true, false},
                        {tdBlur4, PAINT_LEVEL_kX4, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.detail));
    const std::string path = file(QStringLiteral("older%1.zv6").arg(int(c.detail))).toStdString();
    run([&](TMainForm& f) {
      command(f, kFileNew);
      TDrawWindow* w = f.AC();
      ASSERT_NE(w, nullptr);
      TPaper& live = *w->Paper();
      if (c.over) {
        ASSERT_FALSE(dragStroke(w).empty());
      }
      TToolForm* palette = f.toolForm();
      palette->SetToolMode(c.detail);
      if (c.settings) {
        TPaintMode mode = pmPencil6;
        ASSERT_TRUE(toolDetailToPaintMode(mode, c.detail));
        palette->DrpPenMtd()->ReadAlias(TPaintParam(mode));
        palette->DispatchPaintParam();
      }
      pump();
      ASSERT_EQ(live.getActPaintLevel(), c.level);
      const CBlockVMTC* img = live.getLayer(live.ActiveLayer())->Image();
      const std::vector<Cardinal> before = vg::test::layerPixels(live, live.ActiveLayer());
      const TRect rect6 = live.getStrokeMngr6()->StrokeRect();
      const std::vector<TPoint> stroke = dragStroke(w);
      ASSERT_FALSE(stroke.empty());
      // The older engine painted along the path; the version-6 manager was left alone.
      Integer changed = 0;
      for (const TPoint& p : stroke) {
        if (img->getColor(p.x, p.y) != before[std::size_t(p.y * img->Width() + p.x)]) ++changed;
      }
      EXPECT_EQ(changed, Integer(stroke.size()));
      const TRect after6 = live.getStrokeMngr6()->StrokeRect();
      EXPECT_TRUE(after6.x0 == rect6.x0 && after6.y0 == rect6.y0 && after6.x1 == rect6.x1 &&
                  after6.y1 == rect6.y1);
      CEventRecorder* rec = eventRecorderOf(live);
      ASSERT_NE(rec, nullptr);
      ASSERT_TRUE(saveEventFile(path, *rec, true, true, -1, -1));
      settle(w);
      vg::test::ReplayDoc replay;
      ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
      EXPECT_EQ(vg::test::playToEnd(*replay.paper), epsEnd);
      vg::test::expectSameDocument(live, *replay.paper);
    });
  }
}

// The main window comes back where it was left, start after start, and so does a document
// window moved by hand.
TEST_F(ProgramTest, TheMainWindowKeepsItsPlaceOverThreeStarts) {
  QPoint placed(37, 21);
  const QSize size(700, 500);  // inside the offscreen screen
  const QRect child(40, 30, 420, 300);
  run(
      [&](TMainForm& f) {
        f.move(placed);
        f.resize(size);
        command(f, kFileNew);
        ASSERT_NE(f.AC(), nullptr);
        f.AC()->setGeometry(child);
        pump(10);
        placed = f.pos();
      },
      {}, true);
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    QPoint seen;
    QSize seenSize;
    QRect seenChild;
    run(
        [&](TMainForm& f) {
          seen = f.pos();
          seenSize = f.size();
          command(f, kFileNew);
          if (f.AC() != nullptr) seenChild = f.AC()->QWidget::geometry();
        },
        {}, true);
    EXPECT_EQ(seen, placed);
    EXPECT_EQ(seenSize, size);
    EXPECT_EQ(seenChild, child);
  }
}

// A remembered window size with one side missing is no size: the window is fitted instead;
// with both sides the window takes the remembered bounds.
TEST_F(ProgramTest, ChildWindowsTakeTheRememberedBoundsOnlyWhenWhole) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    CAppProfile& p = appProfile();
    p.FLastWindowPos = {30, 20};
    p.FLastWindowWidth = 400;
    p.FLastWindowHeight = 0;
    w->FCalcFormSize = false;
    f.CalcMDIChildrenFormSize();
    EXPECT_TRUE(w->FCalcFormSize);
    EXPECT_GT(w->height(), 100);
    EXPECT_NE(w->width(), 400);
    p.FLastWindowHeight = 300;
    w->FCalcFormSize = false;
    f.CalcMDIChildrenFormSize();
    EXPECT_EQ(w->QWidget::geometry(), QRect(30, 20, 400, 300));
  });
}

// The brush editor opened from the palette's brush list: a nib size typed on its second tab and
// applied changes the preset in the set and the width of the next stroke.
TEST_F(ProgramTest, ABrushPresetEditedFromThePaletteWidensTheNextStroke) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    ui::TPenMethodListView* brushes = palette->DrpPenMtd();
    ASSERT_NE(brushes, nullptr);
    const Integer row = brushes->SelectIndex();
    ASSERT_GE(row, 0);
    bool edited = false;
    // Works the editor once it is the modal window.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* editor = dynamic_cast<ui::TFormBrushEditor*>(QApplication::activeModalWidget());
      if (editor == nullptr || !editor->isVisible()) return;
      poll.stop();
      ui::TGraphicTabControl* tab = editor->Tab();
      ASSERT_NE(tab, nullptr);
      tab->SetActiveIndex(1);
      editor->TabChange();
      ui::TNumEdit* size = editor->GrpPenNib->Radius.Edit;
      size->selectAll();
      QTest::keyClicks(size, QStringLiteral("24"));
      editor->ButtonOK->click();
      edited = true;
      QTest::keyClick(editor, Qt::Key_Escape);
    });
    poll.start();
    EXPECT_TRUE(brushes->EditItemValue(row));
    ASSERT_TRUE(edited);
    pump();
    TPaintParam stored;
    stored.Read(brushes->GetPenMtdObjRef(brushes->SelectIndex()), false);
    EXPECT_FLOAT_EQ(stored.GetDiameter(), 24.0f);
    EXPECT_FLOAT_EQ(palette->paintParam().GetDiameter(), 24.0f);

    const std::vector<TPoint> wide = dragStroke(w);
    ASSERT_FALSE(wide.empty());
    const Integer thick = strokeThickness(*w->Paper()->VRAM(), wide[wide.size() / 2]);
    EXPECT_GE(thick, 20) << palette->paintParam().GetDiameter();
    EXPECT_LE(thick, 28);
  });
}

// A layout saved as a workspace from the Window menu comes back with a click on its name after
// the palette was moved; the list is stored at exit.
TEST_F(ProgramTest, AWorkspaceSavedFromTheWindowMenuRestoresThePaletteLayout) {
  const QString folder = file(QStringLiteral("workspace"));
  run([&](TMainForm& f) {
    // The test's own workspace folder, empty.
    CAppProfile& profile = appProfile();
    profile.workspacePath = folder;
    profile.WorkSpaceList.clear();
    profile.ActiveWorkspaceIndex = -1;
    f.workspaces().UpdateWorkspaceMenu();
    ui::TDockFloatForm* pane = f.floatManager()->GetForm(1);
    ASSERT_NE(pane, nullptr);
    pane->move(150, 120);
    const QPoint placed = pane->pos();
    // The name dialog gets "Inking" and OK, as a user would type it.
    vg::test::whenModal<TFormWorkspaceName>([](TFormWorkspaceName& d) {
      vg::test::typeInto(d.EdtName, "Inking");
      QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    });
    command(f, 276);
    ASSERT_EQ(profile.WorkSpaceList, QStringList{QStringLiteral("Inking")});
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Inking.zws"))));

    pane->move(420, 330);
    pump(10);
    QMenu* menu = f.menuBar()->findChild<QMenu*>(QStringLiteral("MenuWorkspaces"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(f.workspaces().menuItems().size(), 1u);
    QAction* item = f.workspaces().menuItems()[0];
    EXPECT_EQ(item->text(), QStringLiteral("Inking"));
    menu->popup(f.mapToGlobal(QPoint(60, 60)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    pump(10);
    EXPECT_EQ(f.floatManager()->GetForm(1)->pos(), placed);
    EXPECT_TRUE(item->isChecked());
  });
  QFile list(QDir(folder).filePath(QStringLiteral("workspaces.wsl")));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  EXPECT_TRUE(list.readAll().contains("Inking"));
}

// Edit > Preferences: the user picks the cursor and grid page, types a grid opacity and presses
// OK; the profile and the canvas's grid take it up. Edit > Shortcut keys: the user binds F3 to
// the grid command, and F3 typed on the canvas then shows the grid.
TEST_F(ProgramTest, PreferencesAndShortcutKeysChangedInTheirDialogsReachTheCanvas) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    expectVisibleWindow(f, w);
    settle(w);
    // Cancel too makes the windows take the profile up again.
    appProfile().gridSize = {17, 17};
    vg::test::whenModal<TFormPreference>(
        [](TFormPreference& d) { QTest::mouseClick(d.ButtonCancel, Qt::LeftButton); });
    QAction* prefs = menuItem(f, "MenuEdit", "ActEditOpt");
    ASSERT_NE(prefs, nullptr);
    prefs->trigger();
    pump();
    EXPECT_EQ(w->input().profile().gridSize.x, 17);
    appProfile().GridColor = 0xFF000000u;
    vg::test::whenModal<TFormPreference>([](TFormPreference& d) {
      QListWidget* pages = d.LstPage;
      QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                        pages->visualItemRect(pages->item(ppCursor)).center());
      vg::test::typeInto(d.EdtGridOpaque, "40");
      QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    });
    prefs->trigger();
    pump();
    EXPECT_EQ(appProfile().GridColor, 0x66000000u);  // trunc(40 × 2.55 + 0.5) = 102
    EXPECT_EQ(w->input().profile().GridColor, 0x66000000u);

    vg::test::whenModal<TShortCutSetupForm>([](TShortCutSetupForm& d) {
      const auto view =
          d.TreeView->findItems(QString::fromUtf16(u"表示"), Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(view.size(), 1);
      d.TreeView->setCurrentItem(view[0]);
      QTableWidget* list = d.valueListEditor;
      int row = -1;
      for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0)->text() == QString::fromUtf16(u"グリッド表示")) row = r;
      ASSERT_GE(row, 0);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualItemRect(list->item(row, 1)).center());
      QTest::keyClick(list, Qt::Key_F3);
      QTest::keyClick(list, Qt::Key_Return);
      QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    QAction* keys = menuItem(f, "MenuEdit", "ActEditShortCutOpt");
    ASSERT_NE(keys, nullptr);
    keys->trigger();
    pump();
    EXPECT_EQ(f.actions().shortcuts().getCommandFromKey(0x72, false, false, false), 221);
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    w->canvasWidget()->setFocus();
    pump();
    EXPECT_FALSE(w->input().FGridVisible);
    QTest::keyClick(w->canvasWidget(), Qt::Key_F3);
    pump();
    EXPECT_TRUE(w->input().FGridVisible);
  });
}

// The picture CI's render run wrote from the stroke test's recording.
// A user types a tool letter on the canvas and the palette's tool follows; holding Space and
// dragging moves the view with the hand, paints nothing, and the tool is the same afterwards.
// Edit > Preset files as a user works it: a brush of the user's set on the left dragged onto
// the empty right pane, the right pane saved through its menu and the program's file dialog
// under a typed name, and the dialog closed. The file reads back with the copied brush; the
// palette's own brush set is untouched.
TEST_F(ProgramTest, ABrushDraggedAcrossThePresetFileDialogIsSavedInANewSetFile) {
  const QString folder = dir.path() + u'/';
  std::string copied;
  Integer paletteBrushes = -1;
  bool shown = false;
  const int rc = run([&](TMainForm& f) {
    paletteBrushes = programMaterials().brushes.count();
    vg::test::whenModal<TFormPresetFile>([&](TFormPresetFile& d) {
      shown = true;
      ASSERT_EQ(d.PresetType(), ptPenMtd);
      ASSERT_GT(d.ListViewL->GetItemCount(), 2);
      ASSERT_EQ(d.ListViewR->GetItemCount(), 0);
      d.ListViewL->SelectItem(2, true);
      copied = d.PenMtdMngrL.getObj(2)->Name();
      ASSERT_TRUE(test::dragPresetOnto(d.ListViewL, 2, d.ListViewR, QPoint(20, 20)));
      ASSERT_EQ(d.ListViewR->GetItemCount(), 1);
      vg::test::onNextFileDialog([&](QFileDialog& fd) {
        fd.setDirectory(folder);
        vg::test::typeName(fd, QStringLiteral("copied"));
        QTest::keyClick(vg::test::fileNameEdit(fd), Qt::Key_Return);
      });
      test::withPaneMenu(d.MenuR, [&d](QMenu& m) { test::chooseMenuItem(m, d.MenuSetSave); });
      EXPECT_EQ(d.LblPathR->Path(), folder + QStringLiteral("copied.pmt"));
      vg::test::keepShot(d, "preset_file_program");
      QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    });
    QAction* item = menuItem(f, "MenuEdit", "ActEditPresetFile");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    pump();
    EXPECT_EQ(programMaterials().brushes.count(), paletteBrushes);
  });
  EXPECT_EQ(rc, 0);
  ASSERT_TRUE(shown);
  CPenMethodMngr back;
  ASSERT_EQ(loadPenMethodFile((folder + QStringLiteral("copied.pmt")).toStdString(), back, false),
            0);
  ASSERT_EQ(back.count(), 1);
  EXPECT_EQ(back.getObj(0)->Name(), copied);
  EXPECT_FALSE(copied.empty());
}

TEST_F(ProgramTest, AToolLetterChoosesTheToolAndSpaceDragsTheView) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    expectVisibleWindow(f, w);
    settle(w);
    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    QWidget* canvas = w->canvasWidget();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    canvas->setFocus();
    pump();
    QTest::keyClick(canvas, Qt::Key_M);
    pump();
    EXPECT_EQ(toolDetailToToolKind(palette->FToolMode), tkSelect);
    EXPECT_TRUE(palette->GetToolButton(tkSelect)->Down());
    QTest::keyClick(canvas, Qt::Key_A);
    pump();
    ASSERT_EQ(palette->FToolMode, tdPencil6);
    // Zoomed in, so that the view has room to move.
    w->ChangeZoom(72000, false);
    settle(w);
    const auto before = w->geometry().GetViewCenterPaperPos();
    const QPoint from(canvas->width() / 2, canvas->height() / 2);
    QTest::mouseMove(canvas, from);
    QTest::keyPress(canvas, Qt::Key_Space);
    pump();
    // The hand shows while Space is held; the press takes the hand for the drag.
    EXPECT_EQ(canvas->cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_EQ(palette->toolSubMode(), tskGrabberPosition);
    for (int i = 1; i <= 8; ++i) {
      QTest::mouseMove(canvas, from + QPoint(6 * i, 4 * i));
      pump();
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, from + QPoint(48, 32));
    QTest::keyRelease(canvas, Qt::Key_Space);
    settle(w);
    const auto after = w->geometry().GetViewCenterPaperPos();
    // 48 x 32 view pixels at 200 %: the paper point in the middle moves 24 x 16 back.
    EXPECT_NEAR(after.x - before.x, -24, 1) << after.x;
    EXPECT_NEAR(after.y - before.y, -16, 1) << after.y;
    EXPECT_EQ(palette->FToolMode, tdPencil6);
    EXPECT_EQ(palette->toolSubMode(), tskDrawLocus);
    // The hand painted nothing.
    const TTC& vram = *w->Paper()->VRAM();
    for (int x = 0; x < 40; x += 4)
      EXPECT_TRUE(
          whiteish(pixel(vram, w->geometry().ViewPos2PaperPosFloor({from.x() + x, from.y()}, 0))));
  });
}

// Filters chosen from the Filter menu after a stroke are part of the recording: the recording
// opened in a fresh window replays the stroke and the filters to the same layer pixels.
TEST_F(ProgramTest, FiltersFromTheMenuReplayFromTheRecordingInAFreshWindow) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    settle(w);
    dragStroke(w);
    const std::vector<Cardinal> stroked = vg::test::layerPixels(*w->Paper(), 0);
    // Filter > Blur > Blur more, then Filter > Tone > Invert (the menus' command numbers).
    for (Integer cmd : {172, 166}) {
      command(f, cmd);
      settle(w);
    }
    const std::vector<Cardinal> filtered = vg::test::layerPixels(*w->Paper(), 0);
    ASSERT_FALSE(filtered == stroked);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("filtered.zv6"));
    CEventRecorder* rec = eventRecorderOf(*w->Paper());
    ASSERT_NE(rec, nullptr);
    ASSERT_TRUE(saveEventFile(path.toStdString(), *rec, true, true, -1, -1));
    bool reported = false;
    answerPlaybackReport(reported);
    appProfile().eventWait = 0;
    bool exportAsked = false;
    answerEventExport(exportAsked);
    TDrawWindow* replay = f.openFile(path);
    ASSERT_NE(replay, nullptr);
    ASSERT_NE(replay, w);
    for (int i = 0; i < 4000 && replay->m_eventPlaying; ++i) pump(2);
    EXPECT_FALSE(replay->m_eventPlaying);
    pump(20);
    EXPECT_TRUE(reported);
    settle(replay);
    EXPECT_TRUE(vg::test::layerPixels(*replay->Paper(), 0) == filtered);
  });
}

// The old-style option view chosen as the preferences choose it: clicking the eraser's button
// shows its old controls instead of the frames, and a radius typed into the old radius edit is
// the radius of the next stroke.
TEST_F(ProgramTest, TheOldStyleOptionViewEditsTheNextStroke) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    palette->setUseOldOptionView(true);
    ui::TkXGlyphButton* pencil = palette->GetToolButton(tkPencil);
    ui::TkXGlyphButton* eraser = palette->GetToolButton(tkEraser);
    QTest::mouseClick(eraser, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    pump();
    ASSERT_EQ(toolDetailToToolKind(palette->FToolMode), tkEraser);
    QTest::mouseClick(pencil, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    pump();
    ASSERT_EQ(palette->FToolMode, tdPencil6);
    QWidget* radius = palette->Control(QStringLiteral("EdtNibRadius"));
    ASSERT_NE(radius, nullptr);
    EXPECT_FALSE(radius->isHidden());
    EXPECT_FALSE(palette->Control(QStringLiteral("FAspRot"))->isHidden());
    EXPECT_TRUE(palette->FrameOptBrush()->isHidden());
    EXPECT_FLOAT_EQ(palette->NumNibRadius.Value(), palette->paintParam().GetRadius());

    QTest::mouseClick(radius, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    ui::TCaptureNumEdit* editor = ui::CaptureNumEdit();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Return);
    pump();
    EXPECT_FLOAT_EQ(palette->paintParam().GetRadius(), 12.0f);
    EXPECT_FLOAT_EQ(w->Paper()->getStrokeMngr6()->Parameter().diameter, 24.0f);
    const std::vector<TPoint> wide = dragStroke(w, 40);
    ASSERT_FALSE(wide.empty());
    const Integer thick = strokeThickness(*w->Paper()->VRAM(), wide[wide.size() / 2]);
    EXPECT_GE(thick, 20);
    EXPECT_LE(thick, 28);
    // The pencil thin again, and the frames back, for the tests after this one.
    palette->NumNibRadius.SetValue(1);
    palette->OptionSave();
    palette->setUseOldOptionView(false);
    EXPECT_FALSE(palette->FrameOptBrush()->isHidden());
    EXPECT_TRUE(palette->Control(QStringLiteral("FAspRot"))->isHidden());
  });
}

// Space held while the pen is down starts no temporary hand: the palette answers no temporary
// mode during a stroke, and the hand once the stroke has ended.
TEST_F(ProgramTest, NoTemporaryModeDuringAStroke) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    settle(w);
    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    QWidget* canvas = w->canvasWidget();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    canvas->setFocus();
    const sSize vp = w->geometry().FViewportSize;
    const QPoint from(vp.x / 2 - 40, vp.y / 2);
    QTest::mouseMove(canvas, from);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(canvas, from + QPoint(12, 0));
    pump();
    ASSERT_TRUE(w->input().strokes().isStrokingNow());
    QTest::keyPress(canvas, Qt::Key_Space);
    pump();
    eSYSMODE mode = SYSMODE_PAINT;
    Byte sub = 0;
    EXPECT_FALSE(palette->CheckSysMode(mode, sub, false));
    EXPECT_FALSE(palette->CheckSysMode(mode, sub, true));
    QTest::mouseMove(canvas, from + QPoint(30, 0));
    pump();
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 0));
    settle(w);
    ASSERT_FALSE(w->input().strokes().isStrokingNow());
    EXPECT_TRUE(palette->CheckSysMode(mode, sub, true));
    EXPECT_EQ(mode, SYSMODE_GRABBER);
    QTest::keyRelease(canvas, Qt::Key_Space);
    pump();
    EXPECT_FALSE(palette->CheckSysMode(mode, sub, true));
  });
}

// Filter > Render > Lighting: the dialog opens over the document, the user OKs its point light
// over the centre, the layer's pixels change; Edit > Undo gives them back.
TEST_F(ProgramTest, TheLightingDialogLightsTheLayerAndUndoTakesItBack) {
  EXPECT_EQ(run([&](TMainForm& f) {
              command(f, kFileNew);
              TDrawWindow* w = f.AC();
              expectVisibleWindow(f, w);
              settle(w);
              const CBlockVMTC& img = *w->Paper()->getLayerData(w->Paper()->ActiveLayer())->Image();
              const auto layerPixel = [&](TPoint p) {
                return sBGRA::fromWord(img.getColor(p.x, p.y));
              };
              const TPoint corner{10, 10}, centre{600, 450};
              const sBGRA before = layerPixel(corner);
              bool shown = false;
              vg::test::whenModal<filterui::TFormLighting4>([&](filterui::TFormLighting4& d) {
                shown = true;
                vg::test::keepShot(d, "programLighting");
                QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
              });
              QAction* a = f.actions().actionNamed("actFilterLighting");
              ASSERT_NE(a, nullptr);
              f.actions().updateAll();
              ASSERT_TRUE(a->isEnabled());
              a->trigger();
              settle(w);
              ASSERT_TRUE(shown);
              // Lightness 0: what the light misses goes black; under it the paper stays light.
              EXPECT_TRUE(dark(layerPixel(corner)));
              EXPECT_FALSE(dark(layerPixel(centre)));
              QAction* undo = f.actions().actionNamed("ActEditUndo");
              ASSERT_NE(undo, nullptr);
              f.actions().updateAll();
              ASSERT_TRUE(undo->isEnabled());
              undo->trigger();
              settle(w);
              EXPECT_EQ(layerPixel(corner), before);
              EXPECT_TRUE(whiteish(layerPixel(centre)));
            }),
            0);
}

// Filter > Render > Floor: after a stroke the dialog opens with the room textured from the layer,
// the user OKs its designed values (black fog); the layer shows the room, Edit > Undo gives the
// pixels back.
TEST_F(ProgramTest, TheFloorDialogDrawsTheRoomAndUndoTakesItBack) {
  EXPECT_EQ(run([&](TMainForm& f) {
              command(f, kFileNew);
              TDrawWindow* w = f.AC();
              expectVisibleWindow(f, w);
              settle(w);
              ASSERT_FALSE(dragStroke(w).empty());
              const CBlockVMTC& img = *w->Paper()->getLayerData(w->Paper()->ActiveLayer())->Image();
              const auto layerWord = [&](Integer x, Integer y) { return img.getColor(x, y); };
              std::vector<Cardinal> before;
              for (Integer y = 0; y < 900; y += 97) before.push_back(layerWord(600, y));
              bool shown = false;
              vg::test::whenModal<filterui::TFormFloor4>([&](filterui::TFormFloor4& d) {
                shown = true;
                vg::test::keepShot(d, "programFloor");
                QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
              });
              QAction* a = f.actions().actionNamed("actFilterFloor");
              ASSERT_NE(a, nullptr);
              f.actions().updateAll();
              ASSERT_TRUE(a->isEnabled());
              a->trigger();
              settle(w);
              ASSERT_TRUE(shown);
              std::vector<Cardinal> after;
              for (Integer y = 0; y < 900; y += 97) after.push_back(layerWord(600, y));
              EXPECT_NE(after, before);
              QAction* undo = f.actions().actionNamed("ActEditUndo");
              ASSERT_NE(undo, nullptr);
              f.actions().updateAll();
              ASSERT_TRUE(undo->isEnabled());
              undo->trigger();
              settle(w);
              std::vector<Cardinal> undone;
              for (Integer y = 0; y < 900; y += 97) undone.push_back(layerWord(600, y));
              EXPECT_EQ(undone, before);
            }),
            0);
}

TEST(ProgramRender, TheRenderedPictureShowsTheStroke) {
  const char* rendered = std::getenv("VG_RENDERED_PNG");
  if (rendered == nullptr) GTEST_SKIP() << "VG_RENDERED_PNG not set";
  Integer dpi = 0;
  const auto img = loadImageFile(rendered, &dpi);
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->Width(), 1200);
  ASSERT_EQ(img->Height(), 900);
  // The stroke crosses the middle of the paper from left to right.
  Integer dark = 0, white = 0;
  for (Integer x = 0; x < 1200; ++x) {
    const sBGRA c = sBGRA::fromWord(img->getColor(x, 450));
    dark += c.r < 96 && c.g < 96 && c.b < 96;
  }
  for (Integer x = 0; x < 1200; x += 7) white += whiteish(sBGRA::fromWord(img->getColor(x, 100)));
  EXPECT_GT(dark, 20);
  EXPECT_EQ(white, (1200 + 6) / 7);
}

// Printing as a user works it: a stroke painted, File > Print Preview answered with its print
// button, then File > Print with the print dialog's OK; the PDF page, rasterised by pdftoppm,
// shows the stroke where the page layout puts the picture (centred, at its own resolution).
TEST_F(ProgramTest, APaintedStrokeIsPrintedOntoThePage) {
  const QString pdf = file(QStringLiteral("page.pdf"));
  constexpr int kRasterDpi = 300;
  std::vector<TPoint> path;
  sSize paper;
  Integer dpi = 0;
  bool previewShown = false;
  platform::TPrinterInfo info;
  QImage page;
  EXPECT_EQ(run([&](TMainForm& f) {
              vg::test::PdfPrinter printer(pdf);
              command(f, kFileNew);
              TDrawWindow* w = f.AC();
              ASSERT_NE(w, nullptr);
              settle(w);
              path = dragStroke(w);
              ASSERT_FALSE(path.empty());
              paper = w->Paper()->PaperSize();
              dpi = w->Paper()->PaperDPI();
              // Without a printer the print commands are disabled.
              printer.installed = false;
              f.actions().updateAll();
              for (Integer cmd : {28, 29, 30}) EXPECT_FALSE(f.actions().actionOf(cmd)->isEnabled());
              printer.installed = true;
              vg::test::whenModal<dialogs::TFormPrint>([&](dialogs::TFormPrint& d) {
                previewShown = true;
                EXPECT_TRUE(d.ChkCenter->isChecked());
                d.ButtonOK->click();
              });
              command(f, 29);  // File > Print Preview
              EXPECT_TRUE(previewShown);
              EXPECT_EQ(printer.printDialogs, 1);
              ASSERT_TRUE(QFile::remove(pdf));
              command(f, 30);  // File > Print
              EXPECT_EQ(printer.printDialogs, 2);
              ASSERT_TRUE(platform::GetPrinterInfo(info));
              page = vg::test::rasterisePdf(pdf, kRasterDpi);
            }),
            0);
  ASSERT_FALSE(page.isNull());
  if (const char* keep = std::getenv("VG_KEEP_PRINT")) page.save(QString::fromUtf8(keep));
  const SPrintTiles tiles = layoutPrintTiles(TPrintValue{}, paper, printResolution(dpi),
                                             {info.Physical, info.Printable, info.DPI});
  // A paper point's centre on the rasterised page.
  const auto onPage = [&](TPoint p) {
    const double k = double(kRasterDpi) / info.DPI.x;
    return QPoint(int((tiles.Origin.x + (p.x + 0.5) * tiles.Tile.x / paper.x) * k),
                  int((tiles.Origin.y + (p.y + 0.5) * tiles.Tile.y / paper.y) * k));
  };
  // The darkest page pixel within two of a point.
  const auto darkest = [&page](QPoint q) {
    int v = 255;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) v = std::min(v, qGray(page.pixel(q.x() + dx, q.y() + dy)));
    return v;
  };
  for (const TPoint& p : path) {
    EXPECT_LT(darkest(onPage(p)), 96) << p.x << "," << p.y;
    const QPoint below = onPage({p.x, p.y + 40});
    EXPECT_GT(qGray(page.pixel(below)), 240) << p.x << "," << p.y + 40;
  }
  // Outside the picture the page is white.
  EXPECT_GT(qGray(page.pixel(onPage({-20, paper.y / 2}))), 240);
}

// The free transform as a user meets it: started from the Layer menu's scale, its mode menu on
// the canvas's right click. The tool buttons are disabled while it runs; a tool change that
// reaches the palette all the same (its button handler) asks first, and Cancel keeps both the
// transform and the tool; "適用しない" then ends it with the layer as it was and takes the
// chosen tool, the buttons enabled again.
TEST_F(ProgramTest, AToolChosenDuringAFreeTransformAsksAndCancelKeepsBoth) {
  run([&](TMainForm& f) {
    command(f, kFileNew);
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    settle(w);
    const std::vector<TPoint> path = dragStroke(w);
    ASSERT_FALSE(path.empty());
    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    const TToolDetail before = palette->FToolMode;
    ui::TkXGlyphButton* eraser = palette->GetToolButton(tkEraser);
    command(f, 102);
    ASSERT_NE(w->Paper()->FreeTransformer(), nullptr);
    ASSERT_TRUE(w->input().tools().isFreeTransform());
    EXPECT_FALSE(eraser->isEnabled());
    // The mode menu opens on the canvas's right click: the running mode checked; rotate chosen.
    QWidget* canvas = w->canvasWidget();
    const QPoint at(canvas->width() / 2, canvas->height() / 2);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, canvas->mapToGlobal(at));
    QCoreApplication::sendEvent(canvas, &menu);
    ASSERT_TRUE(w->PopupTransformMenu().isVisible());
    EXPECT_TRUE(w->PopupTransformMenu().actions()[0]->isChecked());
    w->PopupTransformMenu().actions()[1]->trigger();
    w->PopupTransformMenu().hide();
    EXPECT_EQ(w->Paper()->FreeTransformer()->TransformMode(), tmRotate);
    int asked = 0;
    auto answer = [&asked](const char* AButton) {
      QTimer::singleShot(0, [&asked, AButton] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ++asked;
        for (QAbstractButton* b : box->buttons())
          if (AButton != nullptr && b->text() == QString::fromUtf8(AButton)) return b->click();
        box->button(QMessageBox::Cancel)->click();
      });
    };
    answer(nullptr);
    palette->BtnClick(eraser);
    pump();
    EXPECT_EQ(asked, 1);
    EXPECT_NE(w->Paper()->FreeTransformer(), nullptr);
    EXPECT_TRUE(w->input().tools().isFreeTransform());
    EXPECT_EQ(palette->FToolMode, before);
    answer("適用しない");
    palette->BtnClick(eraser);
    pump();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(w->Paper()->FreeTransformer(), nullptr);
    EXPECT_FALSE(w->input().tools().isFreeTransform());
    EXPECT_EQ(w->popupMenu(), nullptr);
    EXPECT_EQ(toolDetailToToolKind(palette->FToolMode), tkEraser);
    EXPECT_TRUE(eraser->isEnabled());
  });
}

}  // namespace
}  // namespace vg::app
