// The one link through which the program talks to the printer: finds it on
// the USB bus, claims it, sends the three kinds of command frame (remote
// commands, enquiries, print data) and reads the one-byte reply.
//
// CvUSB has no lock of its own: it is created, used and deleted only by a
// thread that holds the application's device lock.
#pragma once

#include "TVPrinterState.h"
#include "UsbTransport.h"

#include <cstdio>
#include <memory>
#include <string>

// The printer's one-byte reply, and the result of the command calls.
enum DeviceReplyCode {
  eReplyNone = 0x00,  // no device open, or the write or the read failed
  eReplyEOT = 0x04,
  eReplyACK = 0x06,
  eReplyBUSY = 0x08,
  eReplyNAK = 0x15,
};

// Named as a parameter type only.
struct TVPrinterList;

class CvUSB {
 public:
  static constexpr int kSerialBufferSize = 254;
  static constexpr int kMaxPrintData = 8187;  // data bytes one data frame can carry
  static constexpr int kReplyBufferSize = 16284;

  // Uses the installed transport (libusb-1.0 unless a test replaced it).
  explicit CvUSB(FILE* log);
  CvUSB(FILE* log, std::shared_ptr<varnix::UsbTransport> transport);
  ~CvUSB();
  CvUSB(const CvUSB&) = delete;
  CvUSB& operator=(const CvUSB&) = delete;

  // Finds, opens and claims the first printer of the family that has a
  // serial number. 0 or more on success (model and serial filled; serial
  // needs kSerialBufferSize bytes), -1 when there is none, another negative
  // value when setting it up failed.
  int InitPrinter(int* model, char* serial);
  int DeinitPrinter(bool reset);

  int RemoteCommand_HWReset(unsigned char parameter);
  int RemoteCommand_StateControl(unsigned char parameter);
  int RemoteCommand_PaperControl(unsigned char parameter1, unsigned char parameter2);
  int RemoteCommand_JobControl(unsigned char parameter);
  int RemoteCommand_CassetteHolderControl(unsigned char parameter);
  int EnquiryCommand_TestPrinterBuffer(unsigned char code);
  // 6 decoded, 8 no answer, 0x15 read failed, 0 no device or short write,
  // negative: the write failed.
  int EnquiryCommand_GetPrinterState(TVPrinterState* record);
  int EnquiryCommand_GetInfo(unsigned char code, unsigned char* destination, int length);
  int DataCommand_PrintData(unsigned char* data, int length);

  int ResetEndPoint(int unused);
  void SetDebugMode(int mode);
  const char* GetLastError();
  int IsFound();
  int IsOk();
  int PrintTest(int level);

  int ListPrinters(TVPrinterList* list);
  int FindPrinter(char* name);
  int GetState();

 private:
  int Exchange(const unsigned char* frame, int length, unsigned endpoint);
  int RemoteCommand(const char* name, unsigned char command, const unsigned char* parameters,
                    int count);
  int FailInit(int result, int step, double seconds);
  void Trace(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void TraceCall(const char* format, int result);
  void TraceDecodedState(const TVPrinterState& record);
  void DumpSlots(const unsigned char* reply);
  void PrintDevice(const varnix::UsbDeviceInfo& device, int number, int level);

  std::shared_ptr<varnix::UsbTransport> transport_;
  std::unique_ptr<varnix::UsbDeviceInfo> device_;
  std::unique_ptr<varnix::UsbDeviceHandle> handle_;
  int interfaceNumber_ = 0;
  unsigned commandEndpoint_ = 0;
  unsigned dataEndpoint_ = 0;
  unsigned replyEndpoint_ = 0;
  int debugMode_ = 0;
  int traceLevel_ = 0;
  bool ok_ = false;
  FILE* log_;
  std::string lastError_;
};
