// The state reply decoder and the two alarm texts built from it.
#include "DeviceEmulator.h"
#include "TVPrinterState.h"

#include <gtest/gtest.h>

using varnix::emulator::StateReply;

namespace {

TVPrinterState Decode(const StateReply& reply) {
  // Starting from a zeroed record makes a field that the decoder leaves alone read as 0, so the
  // checks for zero do not depend on stack contents.
  TVPrinterState record{};
  DecodePrinterStateReply(reply.bytes.data(), &record);
  return record;
}

TEST(PrinterStateTest, DecodesTheDocumentedExample) {
  unsigned char reply[45] = {0x02, 0, 0, 0, 0x80};
  const unsigned char tail[] = {0x00, 0x20, 0x00, 0x05, 0x00, 0x00, 0x00};
  // The seven tail bytes land at offsets 38 to 44 and end exactly with the 45 byte reply. All
  // between the head and the tail stays zero.
  std::copy(std::begin(tail), std::end(tail), reply + 38);
  TVPrinterState record{};
  DecodePrinterStateReply(reply, &record);
  EXPECT_EQ(record.SelectionState, 1);
  EXPECT_EQ(record.DiselectType, 0);
  EXPECT_EQ(record.RibbonEndAlarm, 1);
  EXPECT_EQ(record.RibbonEndDetail, 5);
  // One sum replaces nine checks: with flags of 0 or 1 it is zero only if none of them is set.
  EXPECT_EQ(record.PaperJam + record.EndOfPaper + record.RibbonCassetteError + record.RibbonBreak +
                record.NoPaper + record.Motor + record.CoverOpened + record.ThermistorError +
                record.EepromLongevityError,
            0);
}

TEST(PrinterStateTest, DecodesStatusBitsAndSlots) {
  StateReply reply;
  reply.SetSelection(true).SetDiselectType(2).SetASFLevel(1).SetOperationPhase(1);
  reply.SetDataProcessingType(3).SetUnprocessedData(true);
  // The first and a late slot are filled to check the indexing. 0x1234 would show swapped bytes,
  // and kind 127 together with a set end flag shows that the two values are kept apart.
  reply.SetSlot(0, false, 42, 0x50).SetSlot(10, true, 127, 0x1234);
  TVPrinterState record = Decode(reply);
  EXPECT_EQ(record.SelectionState, 1);
  EXPECT_EQ(record.DiselectType, 2);
  EXPECT_EQ(record.ASFLevel, 1);
  EXPECT_EQ(record.OperationPhase, 1);
  EXPECT_EQ(record.DataProcessingType, 3);
  EXPECT_EQ(record.UnprocessedData, 1u);
  EXPECT_EQ(record.RibbonStepCount[0], 80);
  EXPECT_EQ(record.RibbonKind[0], 42);
  EXPECT_EQ(record.RibbonEnd[0], 0);
  EXPECT_EQ(record.RibbonStepCount[10], 0x1234);
  EXPECT_EQ(record.RibbonKind[10], 127);
  EXPECT_EQ(record.RibbonEnd[10], 1);
}

TEST(PrinterStateTest, DetailsAreTakenOnlyWithTheirAlarm) {
  StateReply reply;
  // All details are filled while no alarm is set. The decoder has to ignore them, so that stale
  // detail bits do not appear as a cause.
  reply.SetPaperDetail(0x11).SetRibbonDetail(0x22).SetRearHolderDetail(0x33).SetMotorCoverDetail(0x44);
  TVPrinterState quiet = Decode(reply);
  EXPECT_EQ(quiet.EndOfPaperDetail + quiet.PaperJamDetail + quiet.RibbonEndDetail +
                quiet.RibbonCassetteDetail + quiet.RibbonBreakDetail + quiet.CoverDetail +
                quiet.MotorDetail,
            0);
  EXPECT_EQ(quiet.RearHolderDetail, 0u);

  // Alarms share detail values: the paper detail serves the jam and the end of paper, the ribbon
  // detail serves end, cassette and break. A value must go just to the alarm that is set, so 0x11
  // appears for the jam and not for the end of paper.
  reply.SetAlarm(StateReply::PaperJam, true).SetAlarm(StateReply::RibbonBreak, true);
  reply.SetAlarm(StateReply::Motor, true);
  TVPrinterState alarmed = Decode(reply);
  EXPECT_EQ(alarmed.PaperJamDetail, 0x11);
  EXPECT_EQ(alarmed.EndOfPaperDetail, 0);
  EXPECT_EQ(alarmed.RibbonBreakDetail, 0x22);
  EXPECT_EQ(alarmed.RibbonEndDetail, 0);
  EXPECT_EQ(alarmed.RearHolderDetail, 0x33u);
  EXPECT_EQ(alarmed.MotorDetail, 0x44);
  EXPECT_EQ(alarmed.CoverDetail, 0);
}

TEST(PrinterStateTest, ErrorBoxTextNamesTheAlarmsInOrder) {
  StateReply reply;
  // This pair of values is what makes the text functions report alarms; with type 1 a set alarm
  // gives an empty text.
  reply.SetSelection(true).SetDiselectType(2);
  // Set in a different order than the expected text, so the order of the lines must come from the
  // text function.
  for (auto alarm : {StateReply::Motor, StateReply::CoverOpened, StateReply::Thermistor,
                     StateReply::EepromLongevity, StateReply::EndOfPaper, StateReply::PaperJam,
                     StateReply::RibbonEnd, StateReply::NoPaper, StateReply::RibbonBreak})
    reply.SetAlarm(alarm, true);
  // Holder details are bit masks: 0x11 has bits 0 and 4 set and names front holders 1 and 5, 0x02
  // names rear holder 2. The holder lines appear twice because both the ribbon end and the ribbon
  // break use them.
  reply.SetRibbonDetail(0x11).SetRearHolderDetail(0x02).SetMotorCoverDetail(0xA4);
  TVPrinterState record = Decode(reply);
  EXPECT_EQ(PrinterErrorBoxText(0x6104, &record),
            "Printer in the alarm state:\n"
            "cover opened!\n"
            "unexpected end of paper!\n"
            "no paper!\n"
            "paper JAM!\n"
            "ribbon end!\n"
            "Cassette holder No.1 (Front side)!\n"
            "Cassette holder No.5 (Front side)!\n"
            "Cassette holder No.2 (Rear side)!\n"
            "ribbon break!\n"
            "Cassette holder No.1 (Front side)!\n"
            "Cassette holder No.5 (Front side)!\n"
            "Cassette holder No.2 (Rear side)!\n"
            "motor out of steps of cassette changer!\nof UD!\nof anti curl!\n"
            "thermistor fault detection! UNRECOVERABLE ERROR!\n"
            "EEPROM longevity! UNRECOVERABLE ERROR!\n");
}

TEST(PrinterStateTest, ErrorBoxTextForACassetteError) {
  TVPrinterState record =
      Decode(StateReply::WithAlarm(StateReply::RibbonCassette).SetRibbonDetail(0x1A));
  // For a cassette error the low three bits of the detail select the kind and the bits above them
  // the holders: 0x1A is 00011 010, so kind 2 with holders 1 and 2. The flag line prints the same
  // byte with the highest bit first.
  EXPECT_EQ(PrinterErrorBoxText(0x5103, &record),
            "Printer in the alarm state:\n"
            "\nMounting the ribbon cassette reverse.\n"
            "Cassette holder No.1 (Front side)!\n"
            "Cassette holder No.2 (Front side)!\n"
            "Ribbon Cassette Error Flag=1 [0 0 0 1 1 0 1 0]\n");

  struct Case {
    unsigned char detail;
    const char* line;
  } kinds[] = {
      {0x00, "\nReverse mounting.\n"},
      {0x04, "\nMounting the cassette to all holders.\n"},
      {0x06,
       "\nRibbon mismatch\n(When the ribbon cassette for the assignment\nprint media is not "
       "detected, this error is set.).\n"},
  };
  for (const Case& c : kinds) {
    TVPrinterState r = Decode(StateReply::WithAlarm(StateReply::RibbonCassette).SetRibbonDetail(c.detail));
    // The heading with its line end is 28 characters long, so the line has to follow it directly.
    // A missing text would give -1.
    EXPECT_EQ(PrinterErrorBoxText(0x5103, &r).Find(c.line), 28) << c.line;
  }
}

TEST(PrinterStateTest, TextsOutsideTheReportedAlarmState) {
  TVPrinterState ready = Decode(StateReply());
  // The jam bit is set, but type 1 is not the reported alarm state.
  TVPrinterState otherAlarm =
      Decode(StateReply().SetSelection(true).SetDiselectType(1).SetAlarm(StateReply::PaperJam, true));
  // Model 0 decides before the record is looked at, so a null record is allowed as well. With a
  // known model, a null record gives an empty text.
  EXPECT_EQ(PrinterErrorBoxText(0, &otherAlarm), "Printer switched off or not connected.");
  EXPECT_EQ(PrinterErrorBoxText(0, nullptr), "Printer switched off or not connected.");
  EXPECT_EQ(PrinterErrorBoxText(0x6104, nullptr), "");
  EXPECT_EQ(PrinterErrorBoxText(0x6104, &ready), "");
  EXPECT_EQ(PrinterErrorBoxText(0x6104, &otherAlarm), "");
  EXPECT_EQ(PrinterAlarmSection(ready), "No errors!\n");
  // Empty rather than "No errors!": the device is not ready, yet there is no alarm to report.
  EXPECT_EQ(PrinterAlarmSection(otherAlarm), "");
}

TEST(PrinterStateTest, StatusReportAlarmSection) {
  StateReply reply;
  reply.SetSelection(true).SetDiselectType(2);
  for (auto alarm : {StateReply::Motor, StateReply::CoverOpened, StateReply::Thermistor,
                     StateReply::EepromLongevity, StateReply::EndOfPaper, StateReply::PaperJam,
                     StateReply::RibbonEnd, StateReply::RibbonCassette, StateReply::NoPaper,
                     StateReply::RibbonBreak})
    reply.SetAlarm(alarm, true);
  // Both details are printed as bits with the highest first: 0x81 gives 1 0 0 0 0 0 0 1 and 0x03
  // gives 0 0 0 0 0 0 1 1. Unlike the error box, this section lists no holders, and it words some
  // alarms differently.
  reply.SetRibbonDetail(0x81).SetRearHolderDetail(0x03);
  EXPECT_EQ(PrinterAlarmSection(Decode(reply)),
            "Printer in the alarm state:\n"
            "cover opened!\n"
            "end of paper!\n"
            "no paper!\n"
            "paper JAM!\n"
            "ribbon end!\n"
            "ribbon cassette!\n"
            "Ribbon Cassette Error Flag=1 [1 0 0 0 0 0 0 1]\n"
            "Ribbon Id Flag=[0 0 0 0 0 0 1 1]\n"
            "ribbon break!\n"
            "motor!\n"
            "thermistor!\n"
            "EEPROM longevity!\n");
}

}  // namespace
