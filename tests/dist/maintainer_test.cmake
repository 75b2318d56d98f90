# The maintainer as dch finds it, from a table of environments.
# Usage: cmake -DDIST=SOURCE_DIST -P maintainer_test.cmake
include(${DIST}/maintainer.cmake)
tavx_user_name(user)
tavx_mail_host(host)
# Each case: DEBFULLNAME | DEBEMAIL | EMAIL | NAME | expected; "-" is
# unset, "USER" and "HOST" stand for this machine's.
set(cases
    "Ann Packer|ann@example.org|-|-|Ann Packer <ann@example.org>"
    "-|Ann Packer <ann@example.org>|-|-|Ann Packer <ann@example.org>"
    "Bo Builder|Ann Packer <ann@example.org>|-|-|Bo Builder <ann@example.org>"
    "-|-|bo@example.org|Bo Builder|Bo Builder <bo@example.org>"
    "Cy Coder|-|-|-|Cy Coder <USER@HOST>")
set(failed 0)
foreach(entry ${cases})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 fullname)
  list(GET fields 1 debemail)
  list(GET fields 2 email)
  list(GET fields 3 name)
  list(GET fields 4 expected)
  foreach(variable fullname debemail email name)
    if("${${variable}}" STREQUAL "-")
      set(${variable} "")
    endif()
  endforeach()
  set(ENV{DEBFULLNAME} "${fullname}")
  set(ENV{DEBEMAIL} "${debemail}")
  set(ENV{EMAIL} "${email}")
  set(ENV{NAME} "${name}")
  string(REPLACE "USER" "${user}" expected "${expected}")
  string(REPLACE "HOST" "${host}" expected "${expected}")
  tavx_maintainer(got)
  if(NOT got STREQUAL expected)
    message("${entry}: got '${got}', expected '${expected}'")
    set(failed 1)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the maintainer was found wrongly")
endif()
message("maintainer: as dch finds it")
