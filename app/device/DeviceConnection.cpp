/*
 * Reuses the application's open printer link or makes a new one, and reports the model and serial
 * number either way. A new link is stored in the application before it is initialised, so a failed
 * start has to take it out again. Model and serial are stored only after success.
 */
#include "DeviceConnection.h"

#include "CvUSB.h"
#include "RipAppCore.h"

namespace {
// The deleter of the application's connection.
void ReleaseLink(CvUSB* usb) {
  usb->DeinitPrinter(true);
  delete usb;
}
}  // namespace

DeviceConnectResult ConnectDevice(CRipAppCore& app, int usbDebugMode,
                                  const std::function<void()>& announce) {
  DeviceConnectResult connection;
  // Here result stays 0 and isNew stays false, which tells a reused link from a fresh one.
  if (app.GetCvUSB()) {
    connection.model = app.GetPrinterModel_Safe();
    connection.serial = app.GetPrinterSerial_Safe();
    return connection;
  }
  if (announce) announce();
  app.SetConnection(DeviceConnectionPtr(new CvUSB(app.GetDebugLogDescriptor()), &ReleaseLink));
  CvUSB* usb = app.GetCvUSB();
  usb->SetDebugMode(usbDebugMode);
  char serial[CvUSB::kSerialBufferSize] = {};
  connection.result = usb->InitPrinter(&connection.model, serial);
  if (connection.result < 0) {
    app.ReleaseConnection();
    app.SetPrinterModel_Safe(0);
    app.SetPrinterSerial_Safe(wxString());
    connection.model = 0;
    return connection;
  }
  connection.isNew = true;
  connection.serial = wxString(serial, wxConvLibc);
  app.SetPrinterModel_Safe(connection.model);
  app.SetPrinterSerial_Safe(connection.serial);
  return connection;
}
