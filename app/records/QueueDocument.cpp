/*
 * Loads, edits and saves one queue, held as a settings record, a calibration curve and a list of
 * separations. A load reads the file's bytes, drops repeated sections, parses the text as a
 * configuration and fills the record; a save collects values in a configuration and replaces the
 * file in one step. The table kSettingKeys drives the plain settings for loading, saving and new
 * queues alike. The record and its list are created with the document and filled in place. Loading
 * and saving clear the modified flag, while creating a queue, copying values and appending a
 * separation set it.
 */
#include "QueueDocument.h"

#include <climits>
#include <type_traits>
#include <variant>
#include <vector>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listimpl.cpp>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>

#include "AtomicFile.h"
#include "CNumbers.h"
#include "IniSections.h"
#include "SharedRoutines.h"
#include "SupportFiles.h"

WX_DEFINE_LIST(CQueueDocumentList);

namespace {

// The settings that the queue file holds as plain keys, in the order Save
// writes them. The default is what a load uses when the key is missing or
// malformed, and also what a new queue gets.
using SettingRef = std::variant<int TQueueSettings::*, bool TQueueSettings::*, double TQueueSettings::*>;
struct SettingKey {
  const char* key;
  SettingRef field;
  // A double for every field type: it is converted to the field's own type on use, so 1 becomes
  // true for a flag and 1200 stays exact for an int.
  double defaultValue;
};

constexpr double kA3WidthInches = 297 / 25.4;   // 11.692913385827
constexpr double kA3HeightInches = 420 / 25.4;  // 16.535433070866

// A row added here is defaulted, loaded and saved without further code. The key texts are part of
// the file format: after a change of one, existing files would load the default for it.
const SettingKey kSettingKeys[] = {
    {"/PageLayout/DeviceType", &TQueueSettings::device, 2},
    {"/PageLayout/MediaType", &TQueueSettings::mediaType, 0},
    {"/PrintParameters/PrintMediaTypeId", &TQueueSettings::printMediaTypeId, 0},
    {"/PrintParameters/LineFeedAdjustment", &TQueueSettings::printMediaLineFeed, 0},
    {"/PageLayout/MediaSizeX", &TQueueSettings::mediaSizeX, kA3WidthInches},
    {"/PageLayout/MediaSizeY", &TQueueSettings::mediaSizeY, kA3HeightInches},
    {"/Separations/FrequencyLPI", &TQueueSettings::frequencyLPI, 100},
    {"/Separations/OverrideJobScreening", &TQueueSettings::overrideJobScreening, 1},
    {"/PageLayout/PositionType", &TQueueSettings::positioningType, 0},
    {"/PageLayout/PositionOffsetX", &TQueueSettings::positioningOffsetX, 0},
    {"/PageLayout/PositionOffsetY", &TQueueSettings::positioningOffsetY, 0},
    {"/ColorManagment/OverprintBlack", &TQueueSettings::overprintBlack, 1},
    {"/PrintParameters/ResolutionX", &TQueueSettings::resolutionX, 1200},
    {"/PrintParameters/ResolutionY", &TQueueSettings::resolutionY, 600},
    {"/PrintParameters/Negate", &TQueueSettings::negate, 0},
    {"/PrintParameters/Mirror", &TQueueSettings::mirror, 0},
    {"/PrintParameters/RotateType", &TQueueSettings::rotateType, 0},
    {"/PrintParameters/OutputType", &TQueueSettings::outputType, 0},
    {"/PrintParameters/NamingType", &TQueueSettings::namingType, 0},
    {"/PrintParameters/RipAndHold", &TQueueSettings::ripAndHold, 1},
    {"/PrintParameters/Delete", &TQueueSettings::deleteAfter, 1},
    {"/PrintParameters/WTS", &TQueueSettings::screeningAlgorithm, 0},
    {"/PrintParameters/NumberOfCopies", &TQueueSettings::numberOfCopies, 1},
};

const char kDefaultOutPlugin[] = "Z-PDFXM";

// Reads the values of a queue file. Numbers are read whatever the locale:
// decimals with "." or ","; anything that is not a complete number of its
// form gives the key's default.
class QueueFileReader {
 public:
  // text: of twQueueFileText.
  explicit QueueFileReader(const wxString& text) : m_text(text), m_config(m_text, wxConvUTF8) {
    m_config.SetExpandEnvVars(false);  // texts are read back exactly as written
  }

  // The default stands in only for a missing key. A key that is present with nothing after it
  // gives an empty text.
  wxString Text(const wxString& key, const wxString& defaultValue) const {
    wxString text;
    return m_config.Read(key, &text) ? text : defaultValue;
  }

  long Integer(const wxString& key, long defaultValue) const {
    wxString text = Text(key, wxString());
    long value;
    text.Trim(true).Trim(false);
    // A missing key arrives here as an empty text, which ToLong refuses, as it does "12abc" or
    // "1200.0". The range check lets callers cast the result to int without loss: 3000000000 gives
    // the default.
    if (!text.ToLong(&value, 10) || value < INT_MIN || value > INT_MAX) return defaultValue;
    return value;
  }

  // Any whole number but 0 counts as true, so 2 is true; a word such as "yes" is no number and
  // gives the default.
  bool Flag(const wxString& key, bool defaultValue) const { return Integer(key, defaultValue) != 0; }

  double Decimal(const wxString& key, double defaultValue) const {
    wxString text = Text(key, wxString());
    text.Trim(true).Trim(false);
    // "297,5" becomes "297.5". A text that already has a point keeps its commas, so "1.234,5" is
    // not turned into a number with two points.
    if (!text.Contains(".")) text.Replace(",", ".");
    // Starts as the default because the result of ParseCNumber is not looked at: a failed parse
    // has to leave this value in place.
    double value = defaultValue;
    ParseCNumber(text, &value);
    return value;
  }

 private:
  // Must stay declared before m_config: members are built in this order, and m_config reads the
  // stream while it is being built.
  wxStringInputStream m_text;
  wxFileConfig m_config;
};

// Collects the values of a queue file and hands out its text. Numbers are
// written with "." whatever the locale, so that a queue saved under one
// language setting reads the same under another.
class QueueFileWriter {
 public:
  // previousFile: the text of the file it replaces, of twQueueFileText.
  explicit QueueFileWriter(const wxString& previousFile)
      : m_text(previousFile), m_config(m_text, wxConvUTF8) {
    m_config.SetExpandEnvVars(false);
  }

  // Removes every group: a saved file holds only what the queue writes.
  void RemoveAllGroups() {
    m_config.SetPath("/");
    // The names are collected first, because deleting a group during the enumeration would upset
    // the cookie that GetNextGroup continues from.
    wxArrayString groups;
    wxString group;
    long cookie;
    for (bool more = m_config.GetFirstGroup(group, cookie); more;
         more = m_config.GetNextGroup(group, cookie))
      groups.Add(group);
    // Entries that stand above the first section belong to no group and so remain.
    for (const wxString& name : groups) m_config.DeleteGroup(name);
  }

  void Text(const wxString& key, const wxString& value) { m_config.Write(key, value); }
  void Integer(const wxString& key, long value) { m_config.Write(key, value); }
  // 1 or 0 is the form that QueueFileReader::Flag reads back through Integer.
  void Flag(const wxString& key, bool value) { m_config.Write(key, value ? 1L : 0L); }
  // Six significant digits, as "%g" writes them.
  void Decimal(const wxString& key, double value) { m_config.Write(key, FormatCNumber(value)); }
  // Every digit that tells the double apart: a length typed in millimetres
  // is kept in inches, and six digits would bring 420 mm back as 419.999.
  void Length(const wxString& key, double value) { m_config.Write(key, FormatCNumberExactly(value)); }

  // The text is built in memory first, so that the target is not touched when the configuration
  // cannot be converted, and is then replaced in a single step.
  bool WriteTo(const wxString& path) {
    wxMemoryOutputStream bytes;
    if (!m_config.Save(bytes, wxConvUTF8)) return false;
    const wxStreamBuffer* buffer = bytes.GetOutputStreamBuffer();
    return twWriteFileAtomically(path, buffer->GetBufferStart(), bytes.GetLength());
  }

 private:
  // Declared before m_config for the same reason as in QueueFileReader.
  wxStringInputStream m_text;
  wxFileConfig m_config;
};

// Positions count from 0: position 0 with "Ink_Name" gives "/Separation_0/Ink_Name". Reading and
// writing both build their keys here, which keeps them in step.
wxString SeparationKey(size_t position, const char* entry) {
  return wxString::Format("/Separation_%zu/%s", position, entry);
}

wxString CurveKey(int point, const char* entry) {
  return wxString::Format("/Calibration_Curve_Point_%d/%s", point, entry);
}

// Covers the fields of kSettingKeys only; the curve and the trapping fields are left as they are,
// and CreateNewQueue sets them itself. The generic lambda is compiled once per pointer type of
// SettingRef.
void ApplyDefaults(TQueueSettings& settings) {
  for (const SettingKey& key : kSettingKeys)
    std::visit(
        [&](auto member) {
          using Field = std::remove_reference_t<decltype(settings.*member)>;
          settings.*member = Field(key.defaultValue);
        },
        key.field);
}

void ReadSettings(const QueueFileReader& file, TQueueSettings& settings) {
  for (const SettingKey& key : kSettingKeys) {
    std::visit(
        [&](auto member) {
          using Field = std::remove_reference_t<decltype(settings.*member)>;
          // The field's type picks the reading routine. A new type in SettingRef would fall into
          // the last branch and be read as an integer, so it needs a branch of its own.
          if constexpr (std::is_same_v<Field, double>)
            settings.*member = file.Decimal(key.key, key.defaultValue);
          else if constexpr (std::is_same_v<Field, bool>)
            settings.*member = file.Flag(key.key, key.defaultValue != 0);
          else
            settings.*member = int(file.Integer(key.key, long(key.defaultValue)));
        },
        key.field);
  }
  settings.trapSetFilename = file.Text("/Force/Filename", wxString());
  settings.trappingBatchMode = int(file.Integer("/Force/Mode", 0));
  settings.trappingOutPlugin = file.Text("/Plugin1/Name", kDefaultOutPlugin);
}

// Tells lengths from other decimals such as frequencyLPI, which are saved with six digits. A new
// length in kSettingKeys has to be added here too, or it loses its further digits on each save.
bool IsLength(double TQueueSettings::*field) {
  return field == &TQueueSettings::mediaSizeX || field == &TQueueSettings::mediaSizeY ||
         field == &TQueueSettings::positioningOffsetX || field == &TQueueSettings::positioningOffsetY;
}

void WriteSettings(QueueFileWriter& file, const TQueueSettings& settings) {
  for (const SettingKey& key : kSettingKeys) {
    std::visit(
        [&](auto member) {
          using Field = std::remove_cv_t<std::remove_reference_t<decltype(settings.*member)>>;
          // The settings are const here, so Field is stripped of const above; otherwise no branch
          // would match double, and 11.69 would be written as the integer 11.
          if constexpr (std::is_same_v<Field, double>) {
            if (IsLength(member))
              file.Length(key.key, settings.*member);
            else
              file.Decimal(key.key, settings.*member);
          } else if constexpr (std::is_same_v<Field, bool>)
            file.Flag(key.key, settings.*member);
          else
            file.Integer(key.key, settings.*member);
        },
        key.field);
  }
}

// Separations as the file lists them. Cell size and threshold default to
// those of the previous separation; the count is capped so that a corrupt
// file cannot make the queue allocate without bound.
void ReadSeparations(const QueueFileReader& file, const wxString& path, CPrintSepertationList* list) {
  // Without a count no separation is read, whatever sections follow, and a negative count skips
  // the loop as well. Entries are appended only, so the caller empties the list first.
  long count = file.Integer("/Separations/Count", 0);
  if (count > CQueueDocument::kMaxSeparations) {
    wxLogWarning("Queue file %s lists %ld separations; only the first %d are read.", EscapeForLog(path), count,
                 CQueueDocument::kMaxSeparations);
    count = CQueueDocument::kMaxSeparations;
  }
  // These live outside the loop to carry values onward: if separation 0 gives a cell width of 8
  // and separation 1 gives none, separation 1 gets 8 too. The first separation falls back to 0 and
  // an empty threshold.
  long cellWidth = 0, cellHeight = 0;
  wxString threshold;
  for (long i = 0; i < count; ++i) {
    // "Ink_Index" is not read: the position is the index.
    const wxString name = file.Text(SeparationKey(i, "Ink_Name"), wxString());
    // A number outside TPrintSepMode is kept as read; GetInkPrintType treats it like
    // kSepPrintNotBlank.
    const long printType = file.Integer(SeparationKey(i, "Ink_Print"), kSepPrintNotBlank);
    const long kind = file.Integer(SeparationKey(i, "Ink_Flag"), 0);
    const double angle = file.Decimal(SeparationKey(i, "Ink_Angle"), 0);
    const double cyan = file.Decimal(SeparationKey(i, "Ink_Cyan"), 0);
    const double magenta = file.Decimal(SeparationKey(i, "Ink_Magenta"), 0);
    const double yellow = file.Decimal(SeparationKey(i, "Ink_Yellow"), 0);
    const double black = file.Decimal(SeparationKey(i, "Ink_Black"), 0);
    cellWidth = file.Integer(SeparationKey(i, "Ink_Cell_Width"), cellWidth);
    cellHeight = file.Integer(SeparationKey(i, "Ink_Cell_Height"), cellHeight);
    // An entry that is present but empty replaces the carried threshold, and the following
    // separations then inherit the empty one.
    threshold = file.Text(SeparationKey(i, "Ink_THRESHOLD"), threshold);
    // CQueueData creates the list with string keys, so an append has to pass one.
    list->Append(name.wc_str(),
                 new CPrintSepertation(i, name, float(angle), printType, kind, float(cyan),
                                       float(magenta), float(yellow), float(black), int(cellWidth),
                                       int(cellHeight), threshold));
  }
}

void WriteSeparations(QueueFileWriter& file, const CPrintSepertationList* list) {
  file.Integer("/Separations/Count", long(list->GetCount()));
  // The section number is the running position, not m_index, so the sections run from 0 without
  // gaps even when the stored indexes do not. The next load numbers the entries by position again.
  size_t i = 0;
  for (auto node = list->GetFirst(); node; node = node->GetNext(), ++i) {
    const CPrintSepertation* ink = node->GetData();
    file.Integer(SeparationKey(i, "Ink_Index"), ink->m_index);
    file.Text(SeparationKey(i, "Ink_Name"), ink->m_name);
    // A float widened to double shows extra digits, 7.1 as 7.0999999; the six digits of Decimal
    // bring 7.1 back.
    file.Decimal(SeparationKey(i, "Ink_Angle"), ink->m_angle);
    file.Integer(SeparationKey(i, "Ink_Print"), ink->m_printType);
    file.Integer(SeparationKey(i, "Ink_Flag"), ink->m_kind);
    file.Decimal(SeparationKey(i, "Ink_Cyan"), ink->m_cyan);
    file.Decimal(SeparationKey(i, "Ink_Magenta"), ink->m_magenta);
    file.Decimal(SeparationKey(i, "Ink_Yellow"), ink->m_yellow);
    file.Decimal(SeparationKey(i, "Ink_Black"), ink->m_black);
    file.Integer(SeparationKey(i, "Ink_Cell_Width"), ink->m_cellWidth);
    file.Integer(SeparationKey(i, "Ink_Cell_Height"), ink->m_cellHeight);
    file.Text(SeparationKey(i, "Ink_THRESHOLD"), ink->m_threshold);
  }
}

// A point that is not a control point carries no value of its own; the two
// end points are always control points.
void ReadCurve(const QueueFileReader& file, TCurvePoint (&curve)[TQueueSettings::kCurvePoints]) {
  for (int i = 0; i < TQueueSettings::kCurvePoints; ++i) {
    const double value = file.Decimal(CurveKey(i, "Value"), 0);
    curve[i].control = file.Flag(CurveKey(i, "IsControlPoint"), false);
    // A value of 40 stored without the control flag is dropped here and becomes 0.
    curve[i].value = curve[i].control ? value : 0;
  }
  TCurvePoint& first = curve[0];
  TCurvePoint& last = curve[TQueueSettings::kCurvePoints - 1];
  // Only an end point without the flag is replaced, by 0 at the start and 100 at the end. One that
  // is marked as a control point keeps the value from the file, even if that is 5 or 95.
  if (!first.control) first = {true, 0};
  if (!last.control) last = {true, 100};
}

// Both entries are written for every point, also for those whose value ReadCurve will drop.
void WriteCurve(QueueFileWriter& file, const TCurvePoint (&curve)[TQueueSettings::kCurvePoints]) {
  for (int i = 0; i < TQueueSettings::kCurvePoints; ++i) {
    file.Decimal(CurveKey(i, "Value"), curve[i].value);
    file.Flag(CurveKey(i, "IsControlPoint"), curve[i].control);
  }
}

// The text of a queue file for its reader or writer. A section that
// repeats the name of an earlier one is left out, so the first holds;
// path names the file in the log, none when empty.
wxString QueueFileText(wxInputStream& stream, const wxString& path) {
  std::vector<TRepeatedSection> repeated;
  const wxString text = twDropRepeatedSections(twReadIniText(stream), &repeated);
  // LoadQueue passes the path and a save passes none, so repeated sections are reported when a
  // queue is loaded and not again when it is saved.
  if (!path.empty())
    for (const TRepeatedSection& section : repeated)
      wxLogWarning(_("Queue file <%s>: the section %s in line %lu repeats an earlier one and is not read."),
                   EscapeForLog(path), EscapeForLog(section.header), static_cast<unsigned long>(section.line));
  return text;
}

// The text of the file a save replaces, so that what the queue does not
// write stays; none when it cannot be read as a queue file (a link that
// another user made is replaced by the save, never read).
wxString PreviousQueueFileText(const wxString& path) {
  // For a queue saved for the first time there is nothing to read, and the writer starts from an
  // empty text.
  const TSupportFileRead previous = twReadSupportFile(std::string(path.fn_str()));
  if (previous.status != TSupportFileStatus::Read) return wxString();
  // The stream reads from the bytes of previous, which therefore have to stay alive until the text
  // has been taken.
  wxMemoryInputStream stream(previous.bytes.data(), previous.bytes.size());
  return QueueFileText(stream, wxString());
}

}  // namespace

// The record starts with the zero values of TQueueSettings, not with the defaults of kSettingKeys.
// Those come with LoadQueue or CreateNewQueue.
CQueueDocument::CQueueDocument() : m_modified(false), m_data(new CQueueData) {}

CQueueDocument::~CQueueDocument() { delete m_data; }

// Path, name and values are replaced only once the file has been read, so a failed load leaves the
// previous queue's values in the document.
bool CQueueDocument::LoadQueue(const wxString& path) {
  m_modified = false;
  const TSupportFileRead read = twReadSupportFile(std::string(path.fn_str()));
  if (read.status != TSupportFileStatus::Read) {
    // A missing file is told by the result alone; other failures are logged as well.
    if (read.status != TSupportFileStatus::Missing) twLogSupportFileProblem(path, read);
    return false;
  }
  wxMemoryInputStream stream(read.bytes.data(), read.bytes.size());
  const QueueFileReader file(QueueFileText(stream, path));

  m_path = path;
  // Needs m_path, set just before. The name always comes from the file name; the description
  // stored in the file is not read.
  SetNameFromPath();
  // ReadSeparations only appends, so the old entries have to go first.
  ClearSeparationList(m_data->m_separations);
  ReadSeparations(file, path, m_data->m_separations);
  ReadCurve(file, m_data->m_settings.curve);
  ReadSettings(file, m_data->m_settings);
  m_modified = false;
  return true;
}

bool CQueueDocument::Save() {
  QueueFileWriter file(PreviousQueueFileText(m_path));
  file.RemoveAllGroups();
  file.Text("/Queue/Description", m_name);
  WriteSeparations(file, m_data->m_separations);
  WriteCurve(file, m_data->m_settings.curve);
  WriteSettings(file, m_data->m_settings);
  // After a failed write the modified flag stays as it was, so unsaved changes still count as
  // unsaved.
  if (!file.WriteTo(m_path)) return false;

  SetNameFromPath();
  m_modified = false;
  return true;
}

bool CQueueDocument::SaveAs(const wxString& path) {
  const wxString previousPath = m_path;
  // Save writes to m_path, so the new path has to be in place before the call.
  m_path = path;
  if (Save()) return true;
  m_path = previousPath;  // the document stays tied to the file it came from
  return false;
}

// Fills the record in memory only: no file is written and m_path is not changed. A path comes with
// SaveAs.
bool CQueueDocument::CreateNewQueue() {
  struct NewInk {
    const char* name;
    float angle;
    long kind;
    float cyan, magenta, yellow, black;
  };
  static const NewInk kInks[] = {
      {"Cyan", 15, kSepKindProcess, 100, 0, 0, 0},
      {"Magenta", 75, kSepKindProcess, 0, 100, 0, 0},
      {"Yellow", 0, kSepKindProcess, 0, 0, 100, 0},
      {"Black", 45, kSepKindProcess, 0, 0, 0, 100},
      {"<Other colors in job>", 45, kSepKindOtherColors, 0, 0, 0, 0},
  };

  m_data->m_description = "Default";
  ClearSeparationList(m_data->m_separations);
  long index = 0;
  for (const NewInk& ink : kInks) {
    // The name is stored in the language of the moment, so code must recognise the entry for other
    // colours by its kind, as GetInkNameStr does, not by its text.
    const wxString name = wxGetTranslation(ink.name);
    m_data->m_separations->Append(
        name.wc_str(), new CPrintSepertation(index++, name, ink.angle, kSepPrintNotBlank, ink.kind,
                                             ink.cyan, ink.magenta, ink.yellow, ink.black, 0, 0,
                                             wxString()));
  }

  TQueueSettings& settings = m_data->m_settings;
  ApplyDefaults(settings);
  // The points start on a straight line, point 3 at 15 for example, with only the two ends as
  // control points. Runs after ApplyDefaults, which does not reach the curve.
  for (int i = 0; i < TQueueSettings::kCurvePoints; ++i) settings.curve[i] = {false, 5.0 * i};
  settings.curve[0].control = true;
  settings.curve[TQueueSettings::kCurvePoints - 1].control = true;
  settings.trapSetFilename = "default.tio";
  settings.trappingBatchMode = 0;
  settings.trappingOutPlugin = kDefaultOutPlugin;
  m_modified = true;
  return true;
}

bool CQueueDocument::CopyValuesFromDocument(const CQueueDocument* source) {
  if (!source || !source->m_data || !source->m_data->m_separations) return false;
  // Copy the entries first, so that copying a document onto itself works.
  // The list itself stays: the queue editor's separation grid views it.
  std::vector<CPrintSepertation*> copies;
  for (auto node = source->m_data->m_separations->GetFirst(); node; node = node->GetNext()) {
    auto* copy = new CPrintSepertation(*node->GetData());
    // Renumbers the copies from 0 by position, so gaps in the source's indexes are not taken over.
    copy->m_index = long(copies.size());
    copies.push_back(copy);
  }
  ClearSeparationList(m_data->m_separations);
  for (CPrintSepertation* copy : copies) m_data->m_separations->Append(copy->m_name.wc_str(), copy);
  // Takes over the settings and the curve in one assignment. Path, name and description stay those
  // of this document.
  m_data->m_settings = source->m_data->m_settings;
  m_modified = true;
  return true;
}

// A difference below 0.001 changes neither the field nor the modified flag. The comparison is with
// the stored value, so small steps add up: from 1.0, 1.0006 is ignored but a following 1.0012 is
// stored.
void CQueueDocument::StoreDecimal(double& field, double value) {
  if (field > value - 0.001 && field < value + 0.001) return;
  field = value;
  m_modified = true;
}

// The shared bounds check of the curve methods. Outside the curve it gives null, on which the
// getters return 0 or false and the setters do nothing. The pointer is writable although the
// method is const, because m_data is only pointed to.
TCurvePoint* CQueueDocument::CurvePoint(long index) const {
  if (!m_data || index < 0 || index >= TQueueSettings::kCurvePoints) return nullptr;
  return &m_data->m_settings.curve[index];
}

double CQueueDocument::GetCurveValueY(long index) const {
  const TCurvePoint* point = CurvePoint(index);
  return point ? point->value : 0;
}

bool CQueueDocument::IsCurveControlPoint(long index) const {
  const TCurvePoint* point = CurvePoint(index);
  return point && point->control;
}

// Compares exactly, without the tolerance of StoreDecimal. With markModified false the value
// changes but the document's modified state does not.
void CQueueDocument::SetCurveValueY(long index, double value, bool markModified) {
  TCurvePoint* point = CurvePoint(index);
  if (!point || point->value == value) return;  // a NaN never equals, so it is stored
  point->value = value;
  if (markModified) m_modified = true;
}

// Changes the flag alone; the point's value stays in memory, also when it stops being a control
// point.
void CQueueDocument::SetCurveControlPoint(long index, bool control, bool markModified) {
  TCurvePoint* point = CurvePoint(index);
  if (!point || point->control == control) return;
  point->control = control;
  if (markModified) m_modified = true;
}

// The bounds check behind the ink getters. Item walks the list from its start, so the cost grows
// with the position.
const CPrintSepertation* CQueueDocument::InkAt(int position) const {
  const CPrintSepertationList* list = GetSeparations();
  if (!list || position < 0 || size_t(position) >= list->GetCount()) return nullptr;
  return list->Item(position)->GetData();
}

int CQueueDocument::GetInksCount() const {
  const CPrintSepertationList* list = GetSeparations();
  return list ? int(list->GetCount()) : 0;
}

// Empty both for a position outside the list and for the entry that stands for other colours;
// compare with GetInksCount to tell them apart.
wxString CQueueDocument::GetInkNameStr(int position) const {
  const CPrintSepertation* ink = InkAt(position);
  if (!ink || ink->m_kind == kSepKindOtherColors) return wxString();
  return ink->m_name;
}

double CQueueDocument::GetInkAngle(int position) const {
  const CPrintSepertation* ink = InkAt(position);
  return ink ? ink->m_angle : 0;
}

// The returned codes differ from the stored ones: stored 0 (print) gives 1, stored 1 (do not
// print) gives 0, and anything else gives 2. A position outside the list gives 0 as well, as if
// the ink were not printed.
int CQueueDocument::GetInkPrintType(int position) const {
  const CPrintSepertation* ink = InkAt(position);
  if (!ink) return 0;
  switch (ink->m_printType) {
    case kSepPrintYes: return 1;
    case kSepPrintNo: return 0;
    default: return 2;
  }
}

int CQueueDocument::GetInkCellWidth(int position) const {
  const CPrintSepertation* ink = InkAt(position);
  return ink ? ink->m_cellWidth : 0;
}

int CQueueDocument::GetInkCellHeight(int position) const {
  const CPrintSepertation* ink = InkAt(position);
  return ink ? ink->m_cellHeight : 0;
}

wxString CQueueDocument::GetInkThreshold(int position) const {
  const CPrintSepertation* ink = InkAt(position);
  return ink ? ink->m_threshold : wxString();
}

void CQueueDocument::SetInkThreshold(int position, const wxString& threshold) {
  // InkAt serves as the bounds check only, since its result is const; the writable entry is
  // fetched from the list.
  if (InkAt(position)) GetSeparations()->Item(position)->GetData()->m_threshold = threshold;
}

bool CQueueDocument::AppendSepearion(const wxString& name, long printType, double angle, long kind,
                                     double cyan, double magenta, double yellow, double black,
                                     int cellWidth, int cellHeight, const wxString& threshold) {
  CPrintSepertationList* list = GetSeparations();
  // The same cap as in ReadSeparations, so a list grown here is read back in full after a save. A
  // name that is already in the list is accepted.
  if (!list || list->GetCount() >= size_t(kMaxSeparations)) return false;
  // The count before the append is the new entry's position: with five entries present it gets
  // index 5.
  list->Append(name.wc_str(),
               new CPrintSepertation(long(list->GetCount()), name, float(angle), printType, kind,
                                     float(cyan), float(magenta), float(yellow), float(black),
                                     cellWidth, cellHeight, threshold));
  m_modified = true;
  return true;
}

void CQueueDocument::SetNameFromPath() {
  // Drops the folder and the last extension, so "queues/Plate.v2.ini" gives "Plate.v2". Has to run
  // again whenever m_path changes, as the name and the description do not follow by themselves.
  m_name = wxFileName(m_path).GetName();
  m_data->m_description = m_name;
}
