# Build settings of a release (version, package kind, update-signing key, crash-report endpoint),
# the install layout (one relocatable application folder) and the Debian package.

file(READ ${CMAKE_SOURCE_DIR}/web/config/app.json tt_app_json)
string(JSON TOVARIN_VERSION GET "${tt_app_json}" version)
set(TOVARIN_PACKAGE_KIND "" CACHE STRING "Package the build is delivered in: empty for the application folder, deb or rpm")
set(TOVARIN_UPDATE_PUBLIC_KEY "" CACHE STRING
    "Update-signing Minisign public key file in Base64 (152 characters); empty makes a development key in the build folder")
set(TOVARIN_CRASH_DSN "http://0123456789abcdef0123456789abcdef@127.0.0.1:47900/1000000000000001" CACHE STRING
    "Data source name of the crash-report service; the default is the bundled loopback service")
set(TOVARIN_CRASH_ENVIRONMENT "production" CACHE STRING "Environment the crash reports name")

# A development key pair for builds that set none: the loopback service's releases are signed with it.
if(TOVARIN_UPDATE_PUBLIC_KEY STREQUAL "")
  set(TT_DEV_SIGNING_DIR ${CMAKE_BINARY_DIR}/update-signing)
  # minisign writes the key id in its comment line without leading zeros, so about one key in 256
  # encodes shorter than 152 characters; such a pair is made anew.
  foreach(attempt RANGE 16)
    if(NOT EXISTS ${TT_DEV_SIGNING_DIR}/minisign.pub)
      find_program(MINISIGN_EXECUTABLE minisign REQUIRED)
      file(MAKE_DIRECTORY ${TT_DEV_SIGNING_DIR})
      execute_process(COMMAND ${MINISIGN_EXECUTABLE} -G -W -f -p ${TT_DEV_SIGNING_DIR}/minisign.pub
                              -s ${TT_DEV_SIGNING_DIR}/minisign.key
                      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    endif()
    execute_process(COMMAND base64 -w0 ${TT_DEV_SIGNING_DIR}/minisign.pub
                    OUTPUT_VARIABLE tt_update_key OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(LENGTH "${tt_update_key}" tt_update_key_length)
    if(tt_update_key_length EQUAL 152)
      break()
    endif()
    file(REMOVE ${TT_DEV_SIGNING_DIR}/minisign.pub ${TT_DEV_SIGNING_DIR}/minisign.key)
  endforeach()
else()
  set(tt_update_key ${TOVARIN_UPDATE_PUBLIC_KEY})
endif()
string(LENGTH "${tt_update_key}" tt_update_key_length)
if(NOT tt_update_key_length EQUAL 152)
  message(FATAL_ERROR "TOVARIN_UPDATE_PUBLIC_KEY must be a Minisign public key file in Base64 (152 characters)")
endif()

target_compile_definitions(tt_core INTERFACE
  TOVARIN_VERSION="${TOVARIN_VERSION}"
  TOVARIN_PACKAGE_KIND="${TOVARIN_PACKAGE_KIND}"
  TOVARIN_UPDATE_PUBLIC_KEY="${tt_update_key}"
  TOVARIN_CRASH_DSN="${TOVARIN_CRASH_DSN}"
  TOVARIN_CRASH_ENVIRONMENT="${TOVARIN_CRASH_ENVIRONMENT}")

# The application folder: everything beside the executable, so it runs from wherever it is unpacked.
set(TT_APP_FOLDER tovarin-time)
set(TT_APP_ID ai.morvik.tovarin.time)
include(GNUInstallDirs)
install(TARGETS tovarin-time tovarin-time-install-update Tovarin_Time_for_Safari_Extension
        RUNTIME DESTINATION ${TT_APP_FOLDER})
install(TARGETS tovarin-time-desktop LIBRARY DESTINATION ${TT_APP_FOLDER})
install(TARGETS tovarin-time-page-channel LIBRARY DESTINATION ${TT_APP_FOLDER}/web-extensions)
set(TT_DESKTOP_EXEC tovarin-time)
configure_file(${CMAKE_SOURCE_DIR}/packaging/app.desktop.in ${CMAKE_BINARY_DIR}/packaging/folder/${TT_APP_ID}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/folder/${TT_APP_ID}.desktop DESTINATION ${TT_APP_FOLDER})
foreach(size 32 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}.png
          DESTINATION ${TT_APP_FOLDER}/icons/hicolor/${size}x${size}/apps RENAME ${TT_APP_ID}.png)
endforeach()
if(TOVARIN_PACKAGE_KIND STREQUAL "deb")
  # The package puts the launcher and icons in their system places and names pkexec's action.
  set(TT_DESKTOP_EXEC /opt/${TT_APP_FOLDER}/tovarin-time)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/app.desktop.in ${CMAKE_BINARY_DIR}/packaging/system/${TT_APP_ID}.desktop @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/update.policy.in ${CMAKE_BINARY_DIR}/packaging/system/${TT_APP_ID}.update.policy @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/system/${TT_APP_ID}.desktop DESTINATION /usr/share/applications)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/system/${TT_APP_ID}.update.policy DESTINATION /usr/share/polkit-1/actions)
  foreach(size 32 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}.png
            DESTINATION /usr/share/icons/hicolor/${size}x${size}/apps RENAME ${TT_APP_ID}.png)
  endforeach()
endif()

set(CPACK_PACKAGE_NAME tovarin-time)
set(CPACK_PACKAGE_VERSION ${TOVARIN_VERSION})
set(CPACK_PACKAGE_VENDOR "Morvik")
set(CPACK_PACKAGE_CONTACT "Tovarin Time <support@tovarin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Menu-bar time tracker")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /opt)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pkexec")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)

# `cmake --build build --target update-archive`: the update archive of the application folder.
add_custom_target(update-archive
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/packages/folder
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${CMAKE_BINARY_DIR}/packages/folder --strip
  COMMAND tar -C ${CMAKE_BINARY_DIR}/packages/folder -czf
          ${CMAKE_BINARY_DIR}/packages/tovarin-time_${TOVARIN_VERSION}_linux-${CMAKE_SYSTEM_PROCESSOR}.tar.gz ${TT_APP_FOLDER}
  DEPENDS tovarin-time tovarin-time-desktop tovarin-time-page-channel tovarin-time-install-update Tovarin_Time_for_Safari_Extension
  COMMENT "Making the update archive"
  VERBATIM)
