# The default scene: scenes/default.json packed by the scene packer into the program's resource
# "DDS" 107. The packer is a Windows program, so it runs under Wine (scripts/wine-run). A build
# whose own programs run here only in an emulator, if at all (i686), names an x86_64 packer with
# GW_HOST_PACKER; the document it writes is the same bytes for either architecture.
set(GW_HOST_PACKER "" CACHE FILEPATH "A runnable gwpack.exe (with common_res.dll beside it) for builds that cannot run their own")

# A named host packer comes first: the i686 build's own packer could run only in emulated 32-bit
# Wine, a minute per start.
if(GW_HOST_PACKER)
  set(gw_packer ${GW_HOST_PACKER})
  get_filename_component(gw_packer_dir ${GW_HOST_PACKER} DIRECTORY)
  set(gw_common_res ${gw_packer_dir}/common_res.dll)
  set(gw_packer_depends ${GW_HOST_PACKER} ${gw_common_res})
elseif(CMAKE_CROSSCOMPILING_EMULATOR)
  set(gw_packer $<TARGET_FILE:gwpack>)
  set(gw_common_res ${CMAKE_BINARY_DIR}/common_res.dll)
  set(gw_packer_depends gwpack common_res)
else()
  message(FATAL_ERROR "This build cannot run its own scene packer: configure it with "
                      "-DGW_HOST_PACKER=<an x86_64 build>/gwpack.exe (scripts/build does this).")
endif()

file(GLOB gw_scene_media CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes/media/*)
set(gw_scene_document ${CMAKE_BINARY_DIR}/default_scene.dds)
add_custom_command(
  OUTPUT ${gw_scene_document}
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-run ${gw_packer}
          ${CMAKE_SOURCE_DIR}/scenes/default.json ${gw_scene_document} --common-res ${gw_common_res}
  DEPENDS ${CMAKE_SOURCE_DIR}/scenes/default.json ${gw_scene_media} ${gw_packer_depends}
  COMMENT "Packing the default scene"
  VERBATIM)

set(gw_scene_script ${CMAKE_BINARY_DIR}/default_scene.rc)
file(WRITE ${gw_scene_script}.in "107 DDS \"${gw_scene_document}\"\n")
configure_file(${gw_scene_script}.in ${gw_scene_script} COPYONLY)
set_source_files_properties(${gw_scene_script} PROPERTIES OBJECT_DEPENDS ${gw_scene_document})
target_sources(Glimmerwick PRIVATE ${gw_scene_script})
