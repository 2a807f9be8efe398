# The installed package: the two libraries, their headers, and files for CMake and pkg-config.
include(CMakePackageConfigHelpers)

set(headers FILES_MATCHING PATTERN "*.h" PATTERN "*.def" PATTERN "*.inc" PATTERN "Bgp")
install(DIRECTORY platform/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/BgpPlatform ${headers})
# The classes of the model's stream adapters, and the helpers of its sources, are no part of its interface.
install(DIRECTORY BgpCommon BgpGroup BgpCopy DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${headers}
  REGEX "/(Streams|LoadOrder|Display)\\.h$" EXCLUDE PATTERN "stream" EXCLUDE)
install(TARGETS BgpPlatform BgpCommon EXPORT BgpCommonTargets)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/BgpCommon)
install(EXPORT BgpCommonTargets NAMESPACE BgpCommon:: DESTINATION ${package_dir})
write_basic_package_version_file(BgpCommonConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/BgpCommonConfig.cmake ${PROJECT_BINARY_DIR}/BgpCommonConfigVersion.cmake
  DESTINATION ${package_dir})

# Relative to the file itself, so that it holds for any prefix given at install time.
file(RELATIVE_PATH include_from_pkgconfig ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/BgpCommon.pc.in BgpCommon.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/BgpCommon.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
