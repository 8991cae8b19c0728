// The application's one device connection as the print and status threads
// make and release it, against the emulated printer.
#include "DeviceConnection.h"
#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace device_test;

namespace {

// Device test fixture that counts how often ConnectDevice announces a connection, on top of the
// core and emulated bus from DeviceThreadTest.
class DeviceConnectionTest : public ::testing::Test, public DeviceThreadTest {
 protected:
  // As a thread does: with the device lock held.
  DeviceConnectResult Connect() {
    // The lock ends with this call, so the tests read the core's state after it has been let go.
    // std::timed_mutex is not recursive: a test must not hold it when it calls Connect().
    std::lock_guard<std::timed_mutex> lock(core->GetDeviceLock());
    return ConnectDevice(*core, 0, [this] { ++announced; });
  }
  // Calls of the callback given to ConnectDevice. It rises with each new connection and stays put
  // when an existing one is shared.
  int announced = 0;
};

TEST_F(DeviceConnectionTest, TheFirstConnectMakesTheConnectionTheOthersShareIt) {
  bus->AddPrinter(0x5103, "VX200-0007");
  const DeviceConnectResult first = Connect();
  EXPECT_GE(first.result, 0);
  EXPECT_TRUE(first.isNew);
  EXPECT_EQ(0x5103, first.model);
  EXPECT_EQ(wxString("VX200-0007"), first.serial);
  EXPECT_EQ(0x5103, core->GetPrinterModel_Safe());
  EXPECT_EQ(wxString("VX200-0007"), core->GetPrinterSerial_Safe());
  EXPECT_EQ(1, announced);
  CvUSB* link = core->GetCvUSB();
  ASSERT_NE(nullptr, link);

  const DeviceConnectResult second = Connect();
  EXPECT_EQ(0, second.result);
  EXPECT_FALSE(second.isNew);
  EXPECT_EQ(0x5103, second.model);
  EXPECT_EQ(wxString("VX200-0007"), second.serial);
  EXPECT_EQ(link, core->GetCvUSB());
  EXPECT_EQ(1, announced) << "nothing new was made";
}

TEST_F(DeviceConnectionTest, AReleasedConnectionIsMadeAgainOnTheNextConnect) {
  bus->AddPrinter();
  ASSERT_TRUE(Connect().isNew);
  // Taken before the release, so that a higher count afterwards can only come from the second
  // connect.
  const int scans = bus->ScanCount();
  core->ReleaseConnection_Safe();
  EXPECT_EQ(nullptr, core->GetCvUSB());
  const DeviceConnectResult again = Connect();
  EXPECT_TRUE(again.isNew);
  EXPECT_GT(bus->ScanCount(), scans) << "the device was looked for again";
  EXPECT_EQ(2, announced);
}

TEST_F(DeviceConnectionTest, AFailedConnectLeavesNeitherConnectionNorIdentity) {
  // A stale identity is planted first. Without it, the zero model and empty serial below would not
  // show that the failed connect clears them.
  core->SetPrinterModel_Safe(0x6104);
  core->SetPrinterSerial_Safe("VX100-0001");
  const DeviceConnectResult failed = Connect();  // no printer on the bus
  EXPECT_LT(failed.result, 0);
  EXPECT_FALSE(failed.isNew);
  EXPECT_EQ(nullptr, core->GetCvUSB());
  EXPECT_EQ(0, core->GetPrinterModel_Safe());
  EXPECT_EQ(wxString(), core->GetPrinterSerial_Safe());
}

}  // namespace
