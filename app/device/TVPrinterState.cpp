/*
 * Turns the printer's raw state reply into a record, and that record into translated alarm texts.
 * The decoder splits the status byte, the ribbon slots and the alarm bits into fields, and copies
 * a detail byte only for an alarm that is set. The two text builders then read only the record:
 * one spells out holders and motors from the detail bytes, the other gives a shorter list with the
 * cassette bits printed raw. Both list alarms only when SelectionState is above 0 and DiselectType
 * is 2.
 */
#include "TVPrinterState.h"

#include <wx/intl.h>

namespace {

// The slots take 11 times 3 bytes, 5 to 37, so they end just before the first alarm byte. Changing
// kRibbonSlots would make them overlap the alarms or leave a gap.
constexpr int kStatusByte = 4;
constexpr int kFirstSlotByte = 5;
constexpr int kAlarmByte1 = 38;
constexpr int kAlarmByte2 = 39;
constexpr int kPaperDetailByte = 40;
constexpr int kRibbonDetailByte = 41;
constexpr int kRearHolderDetailByte = 42;
constexpr int kMotorCoverDetailByte = 43;

unsigned char Bit(int value, int bit) { return (value >> bit) & 1; }

// The eight bits of a detail byte, from bit 7 down.
int BitAt(int value, int index) { return Bit(value, 7 - index); }

// The five holder bits start at firstBit: 0 for ribbon end and ribbon break, 3 for a cassette
// error, whose bits 1 and 2 hold the kind. With firstBit 3, a detail of 0x28 names holders 1 and
// 3. wxTRANSLATE only marks the texts for the catalogue; the lookup happens on each call, in the
// language then in use.
wxString FrontHolderLines(int detail, int firstBit) {
  static const char* const kLines[] = {
      wxTRANSLATE("Cassette holder No.1 (Front side)!\n"),
      wxTRANSLATE("Cassette holder No.2 (Front side)!\n"),
      wxTRANSLATE("Cassette holder No.3 (Front side)!\n"),
      wxTRANSLATE("Cassette holder No.4 (Front side)!\n"),
      wxTRANSLATE("Cassette holder No.5 (Front side)!\n")};
  wxString text;
  for (int holder = 0; holder < 5; ++holder)
    if (Bit(detail, firstBit + holder)) text << wxGetTranslation(kLines[holder]);
  return text;
}

wxString RearHolderLines(unsigned int detail) {
  static const char* const kLines[] = {
      wxTRANSLATE("Cassette holder No.1 (Rear side)!\n"),
      wxTRANSLATE("Cassette holder No.2 (Rear side)!\n"),
      wxTRANSLATE("Cassette holder No.3 (Rear side)!\n"),
      wxTRANSLATE("Cassette holder No.4 (Rear side)!\n"),
      wxTRANSLATE("Cassette holder No.5 (Rear side)!\n")};
  wxString text;
  for (int holder = 0; holder < 5; ++holder)
    if (Bit(detail, holder)) text << wxGetTranslation(kLines[holder]);
  return text;
}

wxString CassetteErrorKindLine(int detail) {
  // Bits 2 and 1 form a number from 0 to 3. A detail of 0x0C has bit 2 set and bit 1 clear, giving
  // kind 2, while its bit 3 names front holder 1.
  switch (2 * Bit(detail, 2) + Bit(detail, 1)) {
    case 0:
      return _("\nReverse mounting.\n");
    case 1:
      return _("\nMounting the ribbon cassette reverse.\n");
    case 2:
      return _("\nMounting the cassette to all holders.\n");
    default:
      return _(
          "\nRibbon mismatch\n(When the ribbon cassette for the assignment\nprint media is "
          "not detected, this error is set.).\n");
  }
}

// The flag is printed as a constant 1 because both callers come here only when the cassette error
// is set. For 0x0C the bits read 0 0 0 0 1 1 0 0.
wxString CassetteFlagLine(int d) {
  return wxString::Format(_("Ribbon Cassette Error Flag=%d [%d %d %d %d %d %d %d %d]\n"), 1,
                          BitAt(d, 0), BitAt(d, 1), BitAt(d, 2), BitAt(d, 3), BitAt(d, 4),
                          BitAt(d, 5), BitAt(d, 6), BitAt(d, 7));
}

wxString RibbonIdLine(int d) {
  return wxString::Format(_("Ribbon Id Flag=[%d %d %d %d %d %d %d %d]\n"), BitAt(d, 0),
                          BitAt(d, 1), BitAt(d, 2), BitAt(d, 3), BitAt(d, 4), BitAt(d, 5),
                          BitAt(d, 6), BitAt(d, 7));
}

wxString MotorLines(int detail) {
  static const char* const kParts[] = {
      wxTRANSLATE("of cassette changer!\n"), wxTRANSLATE("of CR!\n"),  wxTRANSLATE("of UD!\n"),
      wxTRANSLATE("of LF!\n"),               wxTRANSLATE("of ASF!\n"), wxTRANSLATE("of anti curl!\n")};
  wxString text = _("motor out of steps ");
  for (int i = 0; i < 6; ++i)
    if (Bit(detail, 7 - i)) text << wxGetTranslation(kParts[i]);
  return text;
}

bool InReportedAlarmState(const TVPrinterState& record) {
  return record.SelectionState > 0 && record.DiselectType == 2;
}

}  // namespace

// The reply's length is not checked, so the caller must pass all 45 bytes. A status of 0xC9 gives
// SelectionState 1, DiselectType 2, ASFLevel 0, OperationPhase 1, DataProcessingType 0 and
// UnprocessedData 1.
void DecodePrinterStateReply(const unsigned char* reply, TVPrinterState* record) {
  const int status = reply[kStatusByte];
  record->SelectionState = Bit(status, 7);
  record->DiselectType = (status >> 5) & 3;
  record->ASFLevel = Bit(status, 4);
  record->OperationPhase = Bit(status, 3);
  record->DataProcessingType = (status >> 1) & 3;
  record->UnprocessedData = Bit(status, 0);

  for (int slot = 0; slot < kRibbonSlots; ++slot) {
    const unsigned char* bytes = reply + kFirstSlotByte + 3 * slot;
    // The top bit is the end flag and the other seven are the kind: 0x85 means ended, kind 5.
    record->RibbonEnd[slot] = Bit(bytes[0], 7);
    record->RibbonKind[slot] = bytes[0] & 0x7F;
    // The low byte comes first: 0x2C then 0x01 is 0x012C, or 300 steps.
    record->RibbonStepCount[slot] = bytes[1] | (bytes[2] << 8);
  }

  const int alarms1 = reply[kAlarmByte1];
  const int alarms2 = reply[kAlarmByte2];
  record->Motor = Bit(alarms1, 7);
  record->CoverOpened = Bit(alarms1, 6);
  record->ThermistorError = Bit(alarms1, 1);
  record->EepromLongevityError = Bit(alarms1, 0);
  record->EndOfPaper = Bit(alarms2, 7);
  record->PaperJam = Bit(alarms2, 6);
  record->RibbonEndAlarm = Bit(alarms2, 5);
  record->RibbonCassetteError = Bit(alarms2, 4);
  record->NoPaper = Bit(alarms2, 3);
  record->RibbonBreak = Bit(alarms2, 1);

  // Alarms share detail bytes: one for the two paper alarms, one for the three ribbon alarms and
  // one for cover and motor. If several of a group are set, each gets the same byte, so the alarm
  // bits must be decoded first.
  if (record->EndOfPaper) record->EndOfPaperDetail = reply[kPaperDetailByte];
  if (record->PaperJam) record->PaperJamDetail = reply[kPaperDetailByte];
  if (record->RibbonEndAlarm) record->RibbonEndDetail = reply[kRibbonDetailByte];
  if (record->RibbonCassetteError) record->RibbonCassetteDetail = reply[kRibbonDetailByte];
  if (record->RibbonBreak) record->RibbonBreakDetail = reply[kRibbonDetailByte];
  if (record->RibbonEndAlarm || record->RibbonCassetteError || record->RibbonBreak)
    record->RearHolderDetail = reply[kRearHolderDetailByte];
  if (record->CoverOpened) record->CoverDetail = reply[kMotorCoverDetailByte];
  if (record->Motor) record->MotorDetail = reply[kMotorCoverDetailByte];
}

wxString PrinterErrorBoxText(int model, const TVPrinterState* record) {
  // Tested before the record, which may be null when no printer is connected.
  if (model == 0) return _("Printer switched off or not connected.");
  if (!record || !InReportedAlarmState(*record)) return wxString();

  const TVPrinterState& r = *record;
  wxString text = _("Printer in the alarm state:\n");
  if (r.CoverOpened) text << _("cover opened!\n");
  if (r.EndOfPaper) text << _("unexpected end of paper!\n");
  if (r.NoPaper) text << _("no paper!\n");
  if (r.PaperJam) text << _("paper JAM!\n");
  if (r.RibbonEndAlarm)
    text << _("ribbon end!\n") << FrontHolderLines(r.RibbonEndDetail, 0)
         << RearHolderLines(r.RearHolderDetail);
  if (r.RibbonCassetteError)
    text << CassetteErrorKindLine(r.RibbonCassetteDetail)
         << FrontHolderLines(r.RibbonCassetteDetail, 3) << RearHolderLines(r.RearHolderDetail)
         << CassetteFlagLine(r.RibbonCassetteDetail);
  if (r.RibbonBreak)
    text << _("ribbon break!\n") << FrontHolderLines(r.RibbonBreakDetail, 0)
         << RearHolderLines(r.RearHolderDetail);
  if (r.Motor) text << MotorLines(r.MotorDetail);
  if (r.ThermistorError) text << _("thermistor fault detection! UNRECOVERABLE ERROR!\n");
  if (r.EepromLongevityError) text << _("EEPROM longevity! UNRECOVERABLE ERROR!\n");
  return text;
}

wxString PrinterAlarmSection(const TVPrinterState& r) {
  // No alarm gives a text of its own, while a selected state of another type gives an empty
  // section.
  if (r.SelectionState < 1) return _("No errors!\n");
  if (r.DiselectType != 2) return wxString();

  wxString text = _("Printer in the alarm state:\n");
  if (r.CoverOpened) text << _("cover opened!\n");
  if (r.EndOfPaper) text << _("end of paper!\n");
  if (r.NoPaper) text << _("no paper!\n");
  if (r.PaperJam) text << _("paper JAM!\n");
  if (r.RibbonEndAlarm) text << _("ribbon end!\n");
  if (r.RibbonCassetteError)
    text << _("ribbon cassette!\n") << CassetteFlagLine(r.RibbonCassetteDetail)
         << RibbonIdLine(r.RearHolderDetail);
  if (r.RibbonBreak) text << _("ribbon break!\n");
  if (r.Motor) text << _("motor!\n");
  if (r.ThermistorError) text << _("thermistor!\n");
  if (r.EepromLongevityError) text << _("EEPROM longevity!\n");
  return text;
}
