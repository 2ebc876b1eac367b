# Warnings for every target of the project; -Werror when QUADR_WERROR is on (CI).
function(quadr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wformat=2
    -Wcast-qual -Wnon-virtual-dtor -Wold-style-cast -Wimplicit-fallthrough)
  if(QUADR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
