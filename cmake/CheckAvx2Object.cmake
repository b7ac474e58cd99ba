# Checks the engine's AVX2 objects (VoiceChainAvx2.cpp, NoiseFilterAvx2.cpp).
# Inline functions and template instantiations are weak symbols that the
# linker keeps once for the whole program: if an AVX2 object defined one that
# a plain object also defines, the linker might keep the AVX2 copy and the
# plain path would then run AVX2 instructions on a processor without them. So
# every symbol such an object exports must name its own namespace
# (pelm::synth::avx2), directly or through a template argument, and no
# multiply and add may be fused.
# Usage: cmake -DNM=... -DOBJDUMP=... -DOBJECTS="a.o;b.o" -P CheckAvx2Object.cmake

# Each AVX2 source with the symbol that shows it was built for AVX2.
set(checks "VoiceChainAvx2|pelm::synth::avx2::kEightLaneChain" "NoiseFilterAvx2|pelm::synth::avx2::SpanNoiseFiltersOnPairs")

foreach(check ${checks})
  string(REPLACE "|" ";" parts "${check}")
  list(GET parts 0 source)
  list(GET parts 1 required)
  set(object "")
  foreach(candidate ${OBJECTS})
    if(candidate MATCHES "${source}\\.cpp\\.o(bj)?$")
      set(object ${candidate})
    endif()
  endforeach()
  if(NOT object)
    message(FATAL_ERROR "no ${source} object among: ${OBJECTS}")
  endif()

  execute_process(COMMAND ${NM} -C --defined-only ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  set(own 0)
  set(strangers "")
  foreach(line ${lines})
    # "address type name": upper-case types, u (unique) and V/W (weak) are seen by other objects.
    if(line MATCHES "^[0-9a-fA-F]+ ([A-Zu]) (.*)$")
      set(type "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      if(name MATCHES "pelm::synth::avx2::")
        math(EXPR own "${own} + 1")
      else()
        string(APPEND strangers "\n  ${type} ${name}")
      endif()
    endif()
  endforeach()
  if(strangers)
    message(FATAL_ERROR "${object} exports symbols a plain object may define too:${strangers}")
  endif()
  string(FIND "${symbols}" "${required}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${object} does not define ${required}: was it built for AVX2?")
  endif()

  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${object} OUTPUT_VARIABLE code RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} failed on ${object}")
  endif()
  if(code MATCHES "\tvf(n?m(add|sub)[0-9a-z]*)")
    message(FATAL_ERROR "${object} fuses a multiply and an add (${CMAKE_MATCH_0})")
  endif()
  message(STATUS "${object}: ${own} symbols, all its own; no fused multiply-add")
endforeach()
