# Queue documents, device/media/calibration descriptions and the shared
# routines. They need wxBase and wxXML only, so they and their tests run
# without a display.
if(NOT TARGET varnix_wx_base)
  find_package(wxWidgets REQUIRED COMPONENTS xml base)
  add_library(varnix_wx_base INTERFACE)
  target_include_directories(varnix_wx_base SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(varnix_wx_base INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(varnix_wx_base INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(varnix_wx_base INTERFACE ${wxWidgets_LIBRARIES})
endif()

add_library(varnix_records STATIC
  AtomicFile.cpp
  CNumbers.cpp
  PrintSepertation.cpp
  QueueData.cpp
  QueueDocument.cpp
  SharedRoutines.cpp)
target_include_directories(varnix_records PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(varnix_records PUBLIC varnix_wx_base varnix_support)
target_compile_options(varnix_records PRIVATE ${VARNIX_WARNINGS})
