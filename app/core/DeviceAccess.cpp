/*
 * Keeps the device's model and serial behind one mutex, releases the connection under another, and
 * counts print threads in an atomic. The identity accessors copy values in or out under their
 * lock, and the display names are built from such copies once it is dropped. The thread count
 * takes no lock: compare-and-swap loops keep it in range.
 */
#include "DeviceAccess.h"

#include <climits>

#include <wx/intl.h>

void CDeviceAccess::ReleaseConnection_Safe() {
  // The connection's deleter runs with the lock still held, so no other holder can be using the
  // link meanwhile.
  std::lock_guard<std::timed_mutex> lock(m_deviceLock);
  ReleaseConnection();
}

void CDeviceAccess::SetPrinterModel_Safe(int model) {
  std::lock_guard<std::mutex> lock(m_identityLock);
  m_printerModel = model;
  if (m_identityTrace) {
    std::fprintf(m_identityTrace, "Set Printer model: %ld\n", static_cast<long>(model));
    std::fflush(m_identityTrace);
  }
}

void CDeviceAccess::SetPrinterSerial_Safe(const wxString& serial) {
  std::lock_guard<std::mutex> lock(m_identityLock);
  // A copy of our own: wxString is not safe to share between threads.
  m_printerSerial = wxString(serial.wc_str());
  if (m_identityTrace) {
    const wxScopedCharBuffer text = serial.utf8_str();
    std::fprintf(m_identityTrace, "Set Printer serial: %s\n",
                 serial.empty() ? "NULL" : text.data());
    std::fflush(m_identityTrace);
  }
}

int CDeviceAccess::GetPrinterModel_Safe() const {
  std::lock_guard<std::mutex> lock(m_identityLock);
  return m_printerModel;
}

wxString CDeviceAccess::GetPrinterSerial_Safe() const {
  std::lock_guard<std::mutex> lock(m_identityLock);
  return wxString(m_printerSerial.wc_str());
}

wxString CDeviceAccess::ModelName(int model) {
  switch (model) {
    case 0x6104:
    case 0x6107:
      return _("Varnix 100");
    case 0x6108:
    case 0x6109:
      return _("Varnix 100i");
    case 0x5103:
      return _("Varnix 200");
    default:
      return wxString();
  }
}

wxString CDeviceAccess::GetPrinterModelName_Safe() const {
  return ModelName(GetPrinterModel_Safe());
}

wxString CDeviceAccess::GetPrinterFullName_Safe() const {
  int model;
  wxString serial;
  {
    // Both values are copied under one hold, so no setter runs between the two reads; translation
    // and formatting then happen unlocked.
    std::lock_guard<std::mutex> lock(m_identityLock);
    model = m_printerModel;
    serial = wxString(m_printerSerial.wc_str());
  }
  switch (model) {
    case 0x6104:
    case 0x6107:
      return wxString::Format(_("Varnix 100 [S/N:%s]"), serial);
    case 0x6108:
    case 0x6109:
      return wxString::Format(_("Varnix 100i [S/N:%s]"), serial);
    case 0x5103:
      return wxString::Format(_("Varnix 200 [S/N:%s]"), serial);
    default:
      return wxString();
  }
}

void CDeviceAccess::AddPrintThread() {
  int count = m_printThreads.load();
  // Stops one below the largest int, as the count never needs more.
  while (count < INT_MAX - 1 && !m_printThreads.compare_exchange_weak(count, count + 1)) {
  }
}

void CDeviceAccess::RemovePrintThread() {
  int count = m_printThreads.load();
  // A failed exchange reloads count, so the zero test is repeated on the fresh value: if two
  // threads remove from 1, one stores 0 and the other stops.
  while (count > 0 && !m_printThreads.compare_exchange_weak(count, count - 1)) {
  }
}
