# Read by cpack as it makes the package. The maintainer is whoever makes it,
# named as Debian's own tools name them (DEBFULLNAME and DEBEMAIL); without
# them, an address that is plainly none.
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(name "$ENV{DEBFULLNAME}")
  if(name STREQUAL "")
    set(name "Velmarin packager")
  endif()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${name} <$ENV{DEBEMAIL}>")
else()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmarin developers <velmarin@users.noreply.invalid>")
endif()
