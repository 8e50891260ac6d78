# Installation and the Debian package: the executables, the desktop entry, the
# icons in every size of the hicolor theme, and the AppStream metadata.
include(GNUInstallDirs)

install(TARGETS qingchuan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The background part, found by the window part relative to its own path.
install(TARGETS qingchuan-background RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/qingchuan)
install(FILES packaging/com.qingchuan.app.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/com.qingchuan.app.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ui/assets/icons/icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME com.qingchuan.app.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qingchuan)
set(CPACK_PACKAGE_VENDOR "qingchuan")
set(CPACK_PACKAGE_CONTACT "qingchuan <support@qingchuan.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "晴川历 — 作息打卡、番茄钟、阅读计划、里程碑追踪")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-color-emoji, xdg-utils, notification-daemon | xfce4-notifyd | gnome-shell")
include(CPack)
