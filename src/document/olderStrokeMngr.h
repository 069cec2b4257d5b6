// IOlderStrokeMngr: what the document asks of the version-4 and version-5 stroke managers (and
// how it hands them their pen renderers and stroke). The version-4 manager is the brush
// engine's CStrokeMngr; a generation whose engine is missing keeps a holder that stores what
// it is given and paints nothing, so paint levels switch as they will with the real managers.
#pragma once

#include "brush/strokeMngr4.h"
#include "brush/strokeMngr5.h"
#include "core/types.h"

namespace vg {

class TStroke;
class CPenRender;   // the version-4 pen renderer (the older engines define it)
class CPenRender5;  // the version-5 pen renderer

class IOlderStrokeMngr {
 public:
  virtual ~IOlderStrokeMngr() = default;
  // 4 (CStrokeMngr, also used at kX1 and kX2) or 5 (CStrokeMngr5).
  virtual Integer version() const = 0;
  // The stroke whose settings the manager draws with.
  virtual void setObject(TStroke* AStroke, bool AFlag) = 0;
  // The renderer of the manager's generation (the other one is ignored).
  virtual void setPenRender(CPenRender* ARender) = 0;
  virtual void setPenRender5(CPenRender5* ARender) = 0;
  // Copies the stroke's opacity and colour into the engine.
  virtual void syncStroke() = 0;
  // Whether the opacity influences version-4 strokes.
  virtual void setInfluenceOpaque(bool AValue) = 0;
  // The engine behind the manager; nil for the other generation.
  virtual CStrokeMngr* engine4() { return nullptr; }
  virtual CStrokeMngr5* engine5() { return nullptr; }
};

// The version-5 stroke manager.
class TOlderStrokeMngr5 final : public IOlderStrokeMngr {
 public:
  TOlderStrokeMngr5(TStroke* AStroke, CPenRender5* ARender) : FMngr(AStroke, ARender) {}
  Integer version() const override { return 5; }
  void setObject(TStroke* AStroke, bool AFlag) override { FMngr.setObject(AStroke, AFlag); }
  void setPenRender(CPenRender*) override {}
  void setPenRender5(CPenRender5* ARender) override { FMngr.setRender(ARender); }
  void syncStroke() override { FMngr.syncStroke(); }
  void setInfluenceOpaque(bool) override {}
  CStrokeMngr5* engine5() override { return &FMngr; }

 private:
  CStrokeMngr5 FMngr;
};

// The version-4 stroke manager (also drawing the kX1 and kX2 levels' settings).
class TOlderStrokeMngr4 final : public IOlderStrokeMngr {
 public:
  TOlderStrokeMngr4(TStroke* AStroke, CPenRender* ARender) : FMngr(AStroke, ARender) {}
  Integer version() const override { return 4; }
  void setObject(TStroke* AStroke, bool AFlag) override { FMngr.setObject(AStroke, AFlag); }
  void setPenRender(CPenRender* ARender) override { FMngr.setRender(ARender); }
  void setPenRender5(CPenRender5*) override {}
  void syncStroke() override { FMngr.syncStroke(); }
  void setInfluenceOpaque(bool AValue) override { FMngr.setInfluenceOpaque(AValue); }
  CStrokeMngr* engine4() override { return &FMngr; }

 private:
  CStrokeMngr FMngr;
};

class TOlderStrokeMngrHolder final : public IOlderStrokeMngr {
 public:
  TOlderStrokeMngrHolder(Integer AVersion, TStroke* AStroke, CPenRender* ARender,
                         CPenRender5* ARender5)
      : FVersion(AVersion), FStroke(AStroke), FRender(ARender), FRender5(ARender5) {}
  Integer version() const override { return FVersion; }
  void setObject(TStroke* AStroke, bool) override { FStroke = AStroke; }
  void setPenRender(CPenRender* ARender) override { FRender = ARender; }
  void setPenRender5(CPenRender5* ARender) override { FRender5 = ARender; }
  void syncStroke() override { ++FSyncCount; }
  void setInfluenceOpaque(bool AValue) override { FInfluenceOpaque = AValue; }

  TStroke* stroke() const { return FStroke; }
  CPenRender* penRender() const { return FRender; }
  CPenRender5* penRender5() const { return FRender5; }
  Integer syncCount() const { return FSyncCount; }
  bool influenceOpaque() const { return FInfluenceOpaque; }

 private:
  Integer FVersion;
  TStroke* FStroke;
  CPenRender* FRender;
  CPenRender5* FRender5;
  Integer FSyncCount = 0;
  bool FInfluenceOpaque = false;
};

}  // namespace vg
