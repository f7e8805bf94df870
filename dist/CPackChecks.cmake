# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# Read by cpack when it makes a package: a package for others names its
# real maker, not the placeholders of MODCRATE_MAINTAINER and
# MODCRATE_HOMEPAGE.
foreach(value IN ITEMS "${CPACK_DEBIAN_PACKAGE_MAINTAINER}" "${CPACK_DEBIAN_PACKAGE_HOMEPAGE}")
  if(value MATCHES "modcrate\\.org")
    message(WARNING "The package names the placeholder '${value}': configure with -DMODCRATE_MAINTAINER=... "
                    "and -DMODCRATE_HOMEPAGE=... for a package you publish")
  endif()
endforeach()

# The Debian packages' descriptions (CPACK_DEBIAN_<COMPONENT>_DESCRIPTION)
# start with their own summaries; cpack would put the common one above them.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
endif()
