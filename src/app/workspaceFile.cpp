/*
 * Writes a workspace, meaning the palette layout and the shortcut bindings, as XML and reads it
 * back into a profile and a shortcut table. Field tables drive both directions, so writer and
 * reader agree on names and kinds. Reading first checks the whole document and turns it into a
 * shallow tree, then fills the palette records from that tree. Only when the palette was complete
 * does a second pass over the same bytes load the shortcuts.
 */
#include "app/workspaceFile.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>
#include <vector>

#include "profile/boolText.h"
#include "profile/shortCutFile.h"
#include "profile/appProfile.h"

namespace vg::app {
namespace {

// The names are compared exactly when reading, so changing one makes files already saved fail to
// match.
constexpr QStringView kRoot = u"VerdigrainWorkspace";
constexpr QStringView kPalette = u"PaletteSettings";
constexpr QStringView kShortcuts = u"ShortcutSettings";

// ---- The records' fields ----

template <class R>
struct SField {
  // One row serves both writing and reading. A field added to a table is therefore also expected
  // on reading, and a file saved without it counts as incomplete.
  const char16_t* name;
  Integer R::*number;  // one of the two
  bool R::*flag;
};

// clang-format off
constexpr SField<TDockFloatFormParam> kFormFields[] = {
  {u"Panes",   &TDockFloatFormParam::PaneCount, nullptr},
  {u"Visible", nullptr,                         &TDockFloatFormParam::Visible},
  {u"X",       &TDockFloatFormParam::X,         nullptr},
  {u"Y",       &TDockFloatFormParam::Y,         nullptr},
  {u"Width",   &TDockFloatFormParam::Width,     nullptr},
  {u"Height",  &TDockFloatFormParam::Height,    nullptr},
};
constexpr SField<TDockFloatPaneParam> kPaneFields[] = {
  {u"Parent",      &TDockFloatPaneParam::Parent,      nullptr},
  {u"Index",       &TDockFloatPaneParam::Index,       nullptr},
  {u"ViewCount",   &TDockFloatPaneParam::ViewCount,   nullptr},
  {u"ActiveIndex", &TDockFloatPaneParam::ActiveIndex, nullptr},
  {u"Collapse",    nullptr,                           &TDockFloatPaneParam::Collapse},
};
constexpr SField<TDockFloatViewParam> kViewFields[] = {
  {u"ParentForm", &TDockFloatViewParam::ParentForm, nullptr},
  {u"ParentPane", &TDockFloatViewParam::ParentPane, nullptr},
  {u"ViewIndex",  &TDockFloatViewParam::ViewIndex,  nullptr},
  {u"Visible",    nullptr,                          &TDockFloatViewParam::Visible},
  {u"Width",      &TDockFloatViewParam::Width,      nullptr},
  {u"Height",     &TDockFloatViewParam::Height,     nullptr},
};

// The views of a workspace in file order (the navigator's record is not part of it).
struct SViewElement {
  const char16_t* name;
  TDockFloatViewParam CAppProfile::* param;
};
// The order matters to the writer alone; the reader finds each view by its name.
constexpr SViewElement kViewElements[] = {
  {u"OptionView",     &CAppProfile::OptionViewParam},
  {u"LoupeView",      &CAppProfile::LoupeViewParam},
  {u"OldOptionView",  &CAppProfile::KX5OptionViewParam},
  {u"InfoView",       &CAppProfile::InformationViewParam},
  {u"ColorView",      &CAppProfile::ColorViewParam},
  {u"SwatchView",     &CAppProfile::SwatchViewParam},
  {u"BrushListView",  &CAppProfile::BrushListViewParam},
  {u"PenNibListView", &CAppProfile::PenNibListViewParam},
  {u"LayerView",      &CAppProfile::LayerViewParam},
  {u"MaskView",       &CAppProfile::MaskViewParam},
  {u"RulerView",      &CAppProfile::RulerViewParam},
  {u"EventView",      &CAppProfile::EventViewParam},
  {u"MaterialView",   &CAppProfile::MaterialViewParam},
};
// clang-format on

QString text(const char16_t* s) { return QString::fromUtf16(s); }

// The forms to write or read: the stored count within the records.
Integer formCount(Integer stored) { return std::clamp<Integer>(stored, 0, kMaxFloatForms); }
// The panes of the first forms, within the records.
Integer paneCount(const CAppProfile& p, Integer forms) {
  // Summed in 64 bits because the counts may come from a file and could overflow an Integer. Forms
  // with 2, 1 and 3 panes give 6, thus Pane0 to Pane5, if the records hold that many. The caller
  // must pass a forms value already limited by formCount, as it indexes FloatForms.
  qint64 sum = 0;
  for (Integer i = 0; i < forms; ++i) sum += p.FloatForms[i].PaneCount;
  return Integer(std::clamp<qint64>(sum, 0, kMaxFloatPanes));
}

// ---- Writing ----

void addTextElement(QXmlStreamWriter& xml, const QString& name, const QString& value) {
  xml.writeTextElement(name, value);
}

// The table is taken by reference to its array, so its length is deduced and the loop follows any
// row added. A row with no number member is written as a Boolean, -1 for true and 0 for false.
template <class R, std::size_t N>
void writeRecord(QXmlStreamWriter& xml, const QString& name, const R& r,
                 const SField<R> (&fields)[N]) {
  xml.writeStartElement(name);
  for (const SField<R>& f : fields) {
    addTextElement(xml, text(f.name),
                   f.number != nullptr ? QString::number(r.*f.number)
                                       : QString::fromLatin1((r.*f.flag) ? "-1" : "0"));
  }
  xml.writeEndElement();
}

void writeDockFloatFormParam(QXmlStreamWriter& xml, const QString& name,
                             const TDockFloatFormParam& r) {
  writeRecord(xml, name, r, kFormFields);
}
void writeDockFloatPaneParam(QXmlStreamWriter& xml, const QString& name,
                             const TDockFloatPaneParam& r) {
  writeRecord(xml, name, r, kPaneFields);
}
void writeDockFloatViewParam(QXmlStreamWriter& xml, const QString& name,
                             const TDockFloatViewParam& r) {
  writeRecord(xml, name, r, kViewFields);
}

// ---- Reading: the document as a small tree ----

struct SNode {
  QString name;
  QString text;
  std::vector<SNode> children;
  // The first child of that name.
  const SNode* child(QStringView n) const {
    // With duplicate names the first one wins and the later ones are ignored.
    for (const SNode& c : children) {
      if (c.name == n) return &c;
    }
    return nullptr;
  }
};

// Below the root, a record's fields are the deepest level read; what lies deeper is skipped.
constexpr int kTreeDepth = 3;

// Expects the reader on the node's start element and leaves it on the matching end element. From
// the root at depth 0 the levels run PaletteSettings 1, Form0 2 and X 3, and an element inside X
// is skipped. The fixed depth also bounds the recursion, however deeply a document is nested.
void readNode(QXmlStreamReader& xml, SNode& node, int depth) {
  node.name = xml.qualifiedName().toString();
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (depth >= kTreeDepth) {
        xml.skipCurrentElement();
        continue;
      }
      // The reference to the new child stays valid during the call, since the recursion adds only
      // to that child's own list.
      node.children.emplace_back();
      readNode(xml, node.children.back(), depth + 1);
    } else if (xml.isCharacters()) {
      // Appended, because the reader may deliver one element's text in several pieces.
      node.text += xml.text();
    } else if (xml.isEndElement()) {
      // This is the node's own end: nested calls and skipCurrentElement have already consumed
      // those of the children.
      return;
    }
  }
}

// A field whose text is no number (or Boolean) ends the whole reading.
struct EConvertError {
  QString message;
};

// A missing field gives false and leaves out alone; one that is there but unreadable throws. So "
// 12 " reads as 12, while an empty text or "12px" ends the reading.
bool readInteger(const SNode& record, QStringView name, Integer& out) {
  const SNode* n = record.child(name);
  if (n == nullptr) return false;
  bool ok = false;
  const qlonglong v = QStringView(n->text).trimmed().toLongLong(&ok);
  // The value is held against Integer's limits before the cast, so a number too large is refused
  // instead of being cut to another value.
  if (!ok || v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max())
    throw EConvertError{QStringLiteral("'%1' is not a valid integer value").arg(n->text)};
  out = Integer(v);
  return true;
}

bool readBoolean(const SNode& record, QStringView name, bool& out) {
  const SNode* n = record.child(name);
  if (n == nullptr) return false;
  if (!boolFromText(n->text, out))
    throw EConvertError{QStringLiteral("'%1' is not a valid Boolean value").arg(n->text)};
  return true;
}

// Every field that is there is read; false when the record or any field is missing.
template <class R, std::size_t N>
bool readRecord(const SNode& parent, const QString& name, R& r, const SField<R> (&fields)[N]) {
  const SNode* record = parent.child(name);
  if (record == nullptr) return false;
  bool ok = true;
  for (const SField<R>& f : fields) {
    const QStringView field(f.name);
    // The read stands before ok in the expression, so it runs even after an earlier field was
    // missing. Turned round, the first gap would stop the rest from being read.
    ok = (f.number != nullptr ? readInteger(*record, field, r.*f.number)
                              : readBoolean(*record, field, r.*f.flag)) &&
         ok;
  }
  return ok;
}

bool readDockFloatFormParam(const SNode& parent, const QString& name, TDockFloatFormParam& r) {
  return readRecord(parent, name, r, kFormFields);
}
bool readDockFloatPaneParam(const SNode& parent, const QString& name, TDockFloatPaneParam& r) {
  return readRecord(parent, name, r, kPaneFields);
}
bool readDockFloatViewParam(const SNode& parent, const QString& name, TDockFloatViewParam& r) {
  return readRecord(parent, name, r, kViewFields);
}

// Every record is attempted; true only when all were read.
bool readPaletteSettings(const SNode* node, CAppProfile& p) {
  if (node == nullptr) return false;
  Integer count = 0;
  // Without a count nothing of the profile has been changed yet. From the next line on values go
  // straight into p, and those already read stay there if a later one is missing or throws.
  if (!readInteger(*node, u"FloatCount", count)) return false;
  // Limited before the loop, as it decides how many FloatForms entries are written.
  p.FloatFormCount = formCount(count);
  bool ok = true;
  for (Integer i = 0; i < p.FloatFormCount; ++i)
    ok = readDockFloatFormParam(*node, QStringLiteral("Form%1").arg(i), p.FloatForms[i]) && ok;
  // Depends on the PaneCount values just read, so the forms must come before the panes. A form
  // without that field counts with the value p already had.
  const Integer panes = paneCount(p, p.FloatFormCount);
  for (Integer i = 0; i < panes; ++i)
    ok = readDockFloatPaneParam(*node, QStringLiteral("Pane%1").arg(i), p.FloatPanes[i]) && ok;
  ok = readDockFloatFormParam(*node, QStringLiteral("ToolForm"), p.ToolFormParam) && ok;
  for (const SViewElement& v : kViewElements)
    ok = readDockFloatViewParam(*node, text(v.name), p.*v.param) && ok;
  return ok;
}

// The root's "ShortcutSettings" child through the shortcut file's reader; true only when every
// binding was read.
bool readShortcutSettings(const QByteArray& document, CShortCutMngr& table) {
  // Starts again from the bytes because shortCutFileRead takes a stream, and the tree has dropped
  // whatever lies below its depth limit.
  QXmlStreamReader xml(document);
  if (!xml.readNextStartElement()) return false;
  while (xml.readNextStartElement()) {
    if (xml.qualifiedName() == kShortcuts) return shortCutFileRead(xml, table) == 0;
    // Steps over a whole sibling, such as the version or the palette, so the loop sees only the
    // root's own children.
    xml.skipCurrentElement();
  }
  return false;
}

}  // namespace

QByteArray workspaceText(const CAppProfile& p, const CShortCutMngr& table) {
  QByteArray out;
  QXmlStreamWriter xml(&out);
  xml.setAutoFormatting(true);
  xml.writeStartDocument(QStringLiteral("1.0"));
  xml.writeStartElement(kRoot.toString());
  addTextElement(xml, QStringLiteral("Version"), QStringLiteral("0.90"));
  xml.writeStartElement(kPalette.toString());
  // The limited count is what gets written, so FloatCount matches the number of Form elements that
  // follow.
  const Integer forms = formCount(p.FloatFormCount);
  addTextElement(xml, QStringLiteral("FloatCount"), QString::number(forms));
  for (Integer i = 0; i < forms; ++i)
    writeDockFloatFormParam(xml, QStringLiteral("Form%1").arg(i), p.FloatForms[i]);
  // Uses the same rule as the reader, which works out the number of Pane elements from the forms
  // and finds no count of its own in the file.
  const Integer panes = paneCount(p, forms);
  for (Integer i = 0; i < panes; ++i)
    writeDockFloatPaneParam(xml, QStringLiteral("Pane%1").arg(i), p.FloatPanes[i]);
  writeDockFloatFormParam(xml, QStringLiteral("ToolForm"), p.ToolFormParam);
  for (const SViewElement& v : kViewElements)
    writeDockFloatViewParam(xml, text(v.name), p.*v.param);
  xml.writeEndElement();
  xml.writeStartElement(kShortcuts.toString());
  shortCutFileWrite(xml, table);
  // Closes the shortcuts element; the next call closes the root.
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeEndDocument();
  return out;
}

SWorkspaceRead readWorkspaceText(const QByteArray& document, CAppProfile& p, CShortCutMngr& table) {
  SWorkspaceRead r;
  SNode root;
  {
    QXmlStreamReader xml(document);
    if (xml.readNextStartElement()) readNode(xml, root, 0);
    // The rest of the document must be well formed too.
    while (!xml.atEnd()) xml.readNext();
    // Checked before p or table is touched, so a broken or empty document changes neither. On this
    // path the outcome keeps its initial value and error holds the reason.
    if (xml.hasError() || root.name.isEmpty()) {
      r.error = xml.hasError() ? xml.errorString() : QStringLiteral("no document element");
      return r;
    }
  }
  if (root.name != kRoot) {
    r.outcome = SWorkspaceRead::WrongRoot;
    return r;
  }
  try {
    r.palette = readPaletteSettings(root.child(kPalette), p);
  } catch (const EConvertError& e) {
    // A bad value leaves the outcome at its initial value too, and the shortcuts are not tried.
    r.error = e.message;
    return r;
  }
  // Set even when some palette records were missing; r.palette tells whether they were all there.
  r.outcome = SWorkspaceRead::Read;
  // An incomplete palette leaves the shortcut table as it was.
  if (r.palette) r.shortcuts = readShortcutSettings(document, table);
  return r;
}

}  // namespace vg::app
