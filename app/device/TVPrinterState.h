// The device state as the printer reports it in its 45-byte state reply,
// and the two alarm texts built from it.
#pragma once

#include <wx/string.h>

constexpr int kPrinterStateReplySize = 45;
constexpr int kRibbonSlots = 11;  // front holders 1-5, rear holders 1-5, carriage

// Callers zero-fill the record before every enquiry: the decoder writes an
// alarm detail only when its alarm bit is set.
struct TVPrinterState {
  int SelectionState;       // above 0: the device is in an alarm or error state
  int DiselectType;         // 2: the alarm state whose alarms are reported
  int ASFLevel;
  int OperationPhase;       // 1 while the device processes data
  int DataProcessingType;   // not 0: text (print) mode; 0: RGL (print) mode
  unsigned int UnprocessedData;  // 1 while the device holds unprocessed data
  int RibbonStepCount[kRibbonSlots];
  int RibbonKind[kRibbonSlots];
  int RibbonEnd[kRibbonSlots];
  unsigned char EndOfPaper;
  unsigned char PaperJam;
  unsigned char RibbonEndAlarm;
  unsigned char RibbonCassetteError;
  unsigned char RibbonBreak;
  unsigned char NoPaper;
  unsigned char Motor;
  unsigned char CoverOpened;
  unsigned char ThermistorError;
  unsigned char EepromLongevityError;
  int EndOfPaperDetail;
  int PaperJamDetail;
  int RibbonEndDetail;
  int RibbonCassetteDetail;
  int RibbonBreakDetail;
  unsigned int RearHolderDetail;
  int CoverDetail;
  int MotorDetail;
};

// Decodes a complete state reply into a zero-filled record.
void DecodePrinterStateReply(const unsigned char* reply, TVPrinterState* record);

// The text of the print thread's "Printer Error" box: the not-connected
// notice for model 0, the alarm list for a device in the reported alarm
// state, otherwise empty.
wxString PrinterErrorBoxText(int model, const TVPrinterState* record);

// The alarm section of the status thread's report.
wxString PrinterAlarmSection(const TVPrinterState& record);
