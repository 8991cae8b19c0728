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
  CalibrationReader.cpp
  CNumbers.cpp
  DeviceTypeReader.cpp
  MediaSizeReader.cpp
  MediaTypes.cpp
  OutputPluginManager.cpp
  PrintSepertation.cpp
  QueueData.cpp
  QueueDocument.cpp
  RecommendedAngles.cpp
  SharedRoutines.cpp
  XmlHelpers.cpp)
target_include_directories(varnix_records PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(varnix_records PUBLIC varnix_wx_base varnix_support)
target_compile_options(varnix_records PRIVATE ${VARNIX_WARNINGS})

# The description files of the support folder: installed with the system
# and staged into the build tree, so that programs and tests run from the
# build find them with VARNIXRIP_SUPPORT_DIR=${VARNIX_STAGE_SUPPORT_DIR}.
set(VARNIX_RECORDS_SUPPORT_FILES
  Data/Devices.xml
  Data/MediaSizes.xml
  Data/MediaTypes.xml
  Data/RecommendedScreeningAngles.xml
  Calibration/SampleCurve.xml)
foreach(file ${VARNIX_RECORDS_SUPPORT_FILES})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/support/${file} ${VARNIX_STAGE_SUPPORT_DIR}/${file} COPYONLY)
  get_filename_component(folder ${file} DIRECTORY)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/support/${file} DESTINATION "${VARNIXRIP_SUPPORT_DIR}/${folder}")
endforeach()
