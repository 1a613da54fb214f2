# The Debian package settings shared by our packages and by the bare web view program the size
# benchmark packages beside them, so that both are built and compressed the same way.
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tessaro maintainers <maintainers@users.noreply.c-seed-c1ea8c81.example>")
set(CPACK_PACKAGE_CONTACT "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
# Installed binaries lose their symbols in the package; the build tree keeps them for debugging.
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps adds every shared library the binaries link, with the versions they need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Maintainer scripts 0755 and other control files 0644 whatever their mode in the source tree.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
