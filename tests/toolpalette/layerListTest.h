// The layer list over a real document in a headless window: stack builders (raster layers,
// sets, layer groups, masks) and the points of a row's parts.
#pragma once

#include <QtTest/QTest>

#include <memory>
#include <string>

#include "layers/layerMngr.h"
#include "toolpalette/layerListView.h"
#include "drawwindow/documentDialogs.h"
#include "toolpalette/toolpaletteTest.h"

namespace vg::tptest {

class LayerListTest : public PaneListTest {
 protected:
  void SetUp() override {
    PaneListTest::SetUp();
    paper().getLayer(0)->setCaption("L0");
    host.resize(240, 320);
    list = new TLayerListView(&host);
    list->SetBounds(0, 0, 210, 300);
    list->SetSupportCommand(
        {ui::lvcSelect, ui::lvcMove, ui::lvcDrag, ui::lvcDrop, ui::lvcEditDialog});
    host.show();
    list->Attach(&window());
    window().setModified(false);
  }
  void TearDown() override {
    delete list;
    list = nullptr;
    PaneListTest::TearDown();
  }
  CLayerMngr& lm() { return *paper().__getLayerMngr(); }
  // A raster layer at the index; answers its index.
  Integer add(Integer idx, const std::string& cap, Integer w = 64, Integer h = 48) {
    const auto lock = window().editLock();
    const Integer i = paper().CreateLayer(idx, w, h, LM_STD, 255, true);
    paper().getLayer(i)->setCaption(cap);
    return i;
  }
  // An empty set with its begin entry at the index; answers its end index.
  Integer set(Integer idx, const std::string& cap) {
    const auto lock = window().editLock();
    return lm().InsertLayerSet(idx, LM_PASSTHROUGH, cap, 255, true);
  }
  void refresh() {
    list->Attach(&window());
    list->DrawItems(true);
  }
  // The stack bottom first: captions, "<" for a begin entry, ">cap" for an end.
  std::string shape() {
    std::string s;
    for (Integer i = 0; i < paper().getLayerCount(); ++i) {
      const CLayerData* ld = paper().getLayer(i);
      if (i > 0) s += ' ';
      if (ld->LayerType() == ltSetBegin) {
        s += '<';
      } else if (ld->LayerType() == ltSetEnd) {
        s += '>' + ld->Caption();
      } else {
        s += ld->Caption();
      }
    }
    return s;
  }
  std::string rows() {
    std::string s;
    for (Integer r = 0; r < list->GetItemCount(); ++r) {
      if (r > 0) s += ' ';
      s += list->GetItemName(r).toStdString();
    }
    return s;
  }
  std::string visibility() {
    std::string s;
    for (Integer i = 0; i < paper().getLayerCount(); ++i) {
      s += paper().getLayer(i)->Visible() ? '1' : '0';
    }
    return s;
  }
  // A point of row r at client column x.
  QPoint at(Integer r, Integer x) {
    const TRect rc = list->GetItemRect(r);
    return {x, 2 + (rc.y0 + rc.y1) / 2};
  }
  QPoint eye(Integer r) { return at(r, 6); }
  QPoint link(Integer r) { return at(r, 24); }
  QPoint body(Integer r) { return at(r, 150); }
  // The first column of the row's zone.
  QPoint zone(Integer r, TLayerListView::TRowZone z) {
    for (Integer x = 0; x < 208; ++x) {
      if (list->ZoneAt(r, x) == z) return at(r, x + 1);
    }
    ADD_FAILURE() << "no zone " << int(z) << " in row " << r;
    return at(r, 150);
  }
  void click(QPoint p, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(list, Qt::LeftButton, keys, p);
  }

  QWidget host;
  TLayerListView* list = nullptr;
};

// Counts the property dialogs the list opens (each is cancelled).
struct DialogSpy {
  int layerDialogs = 0, maskDialogs = 0;
  SDocumentDialogRunners old;
  DialogSpy() : old(documentDialogRunners()) {
    SDocumentDialogRunners r = old;
    r.ShowLayerOptionDialog = [this](TLayerOptionValue&, const CBlockVMTC*, sSize) {
      ++layerDialogs;
      return false;
    };
    r.ShowMaskOptionDialog = [this](TMaskOptionValue&, const CBlockVCH*, sSize) {
      ++maskDialogs;
      return false;
    };
    installDocumentDialogRunners(r);
  }
  ~DialogSpy() { installDocumentDialogRunners(old); }
};

}  // namespace vg::tptest
