// The device connection shared by the print and status threads, the
// identity of the connected device, and the count of print threads.
#pragma once
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include <wx/string.h>

class CvUSB;

// The device connection, owned by the device access object. The device
// library makes it (ConnectDevice) with its own release routine as the
// deleter, which de-initialises the device and frees the link; the core
// never needs to know the link's class.
using DeviceConnectionPtr = std::unique_ptr<CvUSB, void (*)(CvUSB*)>;

// Lock order: a thread that holds the device lock may take the
// printer-identity lock (inside the _Safe accessors), never the reverse. The
// identity lock is held only inside those accessors, which call nothing that
// could take the device lock.
class CDeviceAccess {
public:
  CDeviceAccess() = default;
  virtual ~CDeviceAccess() = default;
  CDeviceAccess(const CDeviceAccess&) = delete;
  CDeviceAccess& operator=(const CDeviceAccess&) = delete;

  // The device lock guards the connection pointer and every use of the
  // connection. Not recursive. The print thread holds it for a whole job,
  // the status thread for one poll, shut-down to release the connection.
  // A thread that must stay stoppable while it waits uses try_lock_for.
  std::timed_mutex& GetDeviceLock() { return m_deviceLock; }

  // The one device connection, null until a device thread first needs it;
  // released after a connection failure and at shut-down (or when the
  // object goes). Only with the device lock held.
  CvUSB* GetCvUSB() const { return m_connection.get(); }
  void SetConnection(DeviceConnectionPtr connection) { m_connection = std::move(connection); }
  void ReleaseConnection() { m_connection.reset(); }
  // Takes the device lock first, so it waits for a print job that holds
  // it (shut-down).
  void ReleaseConnection_Safe();

  // Device identity: USB product id as model (0: none) and serial (empty:
  // none). Any thread.
  void SetPrinterModel_Safe(int model);
  void SetPrinterSerial_Safe(const wxString& serial);
  int GetPrinterModel_Safe() const;
  wxString GetPrinterSerial_Safe() const;
  // "Varnix 100", "Varnix 100i", "Varnix 200", or empty for another model.
  wxString GetPrinterModelName_Safe() const;
  // The display name with the serial, e.g. "Varnix 200 [S/N:A1]"; empty for
  // another model.
  wxString GetPrinterFullName_Safe() const;
  // The display name of a model id, without a lock.
  static wxString ModelName(int model);

  // Where identity changes are traced (test-mode bit 0x40); null: no trace.
  void SetIdentityTrace(FILE* stream) { m_identityTrace = stream; }

  // The count of print threads inside their job, changed by the print thread
  // and read by the main thread.
  void AddPrintThread();
  void RemovePrintThread();
  bool IsPrinting() const { return m_printThreads.load() > 0; }
  int GetPrintThreadCount() const { return m_printThreads.load(); }

  // Nothing in the system uses it beyond storing it.
  void SetPrinterFeedGuidePosition(int position) { m_feedGuidePosition = position; }
  int GetPrinterFeedGuidePosition() const { return m_feedGuidePosition; }

private:
  std::timed_mutex m_deviceLock;
  DeviceConnectionPtr m_connection{nullptr, nullptr};

  mutable std::mutex m_identityLock;
  int m_printerModel = 0;
  wxString m_printerSerial;
  FILE* m_identityTrace = nullptr;

  std::atomic<int> m_printThreads{0};
  std::atomic<int> m_feedGuidePosition{0};
};
