# The display-free application core: settings, logs, tickets and their
# scheduling, device access; linked by the windowed program, the device
# threads and the console tests.
# The worker threads post menu-command events, whose class lives in the
# toolkit's core library; linking it needs no display as long as no window
# is made.
if(NOT TARGET varnix_wx_core)
  find_package(wxWidgets REQUIRED COMPONENTS core base)
  add_library(varnix_wx_core INTERFACE)
  target_include_directories(varnix_wx_core SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(varnix_wx_core INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(varnix_wx_core INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(varnix_wx_core INTERFACE ${wxWidgets_LIBRARIES})
endif()

add_library(varnix_core STATIC
  AppLog.cpp
  AppSettings.cpp
  DeviceAccess.cpp
  JobThread.cpp
  RipAppCore.cpp
  SmbFile.cpp
  SpoolManager.cpp
  SpoolThread.cpp
  ThreadEvents.cpp
  Ticket.cpp
  TicketScheduler.cpp)
target_include_directories(varnix_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(varnix_core PRIVATE ${VARNIX_WARNINGS})
target_link_libraries(varnix_core PUBLIC varnix_records varnix_support varnix_wx_core)

# The rasterising thread's parameter record needs only the front-end's
# public header; the thread itself needs the front-end library.
add_library(varnix_ripparams STATIC RipParams.cpp)
target_include_directories(varnix_ripparams PUBLIC ${PROJECT_SOURCE_DIR}/frontend/include)
target_compile_options(varnix_ripparams PRIVATE ${VARNIX_WARNINGS})
target_link_libraries(varnix_ripparams PUBLIC varnix_core)

if(TARGET OrvoGS)
  add_library(varnix_ripthread STATIC RIPThread.cpp)
  target_compile_options(varnix_ripthread PRIVATE ${VARNIX_WARNINGS})
  target_link_libraries(varnix_ripthread PUBLIC varnix_ripparams OrvoGS)
endif()
