# Each program's icon (drawn at build time by cmake/draw_icons.sh and made a
# 16-colour icon file by cmake/make_icon.py), version information and
# application manifest: Windows versions from Vista to 11 (so that no
# compatibility shims apply) and the execution level the program asks for.
#
# program_resources(NAME DESCRIPTION ICON_ID LEVEL) writes
# ${CMAKE_CURRENT_BINARY_DIR}/NAME_program.rc and sets NAME_PROGRAM_RC to it
# and NAME_PROGRAM_DEPENDS to the files a resource script that includes it
# depends on.
string(REPLACE "." "," PROGRAM_VERSION_COMMAS "${PROJECT_VERSION}.0")

function(program_resources name description icon_id level)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources)
  set(PROGRAM_NAME ${name})
  set(PROGRAM_DESCRIPTION "${description}")
  set(PROGRAM_ICON_ID ${icon_id})
  set(PROGRAM_ICON ${dir}/${name}.ico)
  set(PROGRAM_MANIFEST ${dir}/${name}.manifest)
  set(PROGRAM_LEVEL ${level})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/program.manifest.in ${PROGRAM_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/program.rc.in ${dir}/${name}_program.rc @ONLY)
  add_custom_command(OUTPUT ${PROGRAM_ICON}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/draw_icons.sh ${dir}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/make_icon.py ${dir}/${name}.png ${PROGRAM_ICON}
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/draw_icons.sh ${CMAKE_SOURCE_DIR}/cmake/make_icon.py)
  set(${name}_PROGRAM_RC ${dir}/${name}_program.rc PARENT_SCOPE)
  set(${name}_PROGRAM_DEPENDS ${PROGRAM_ICON} ${PROGRAM_MANIFEST} ${dir}/${name}_program.rc PARENT_SCOPE)
endfunction()

# program_resource_object(NAME): compiles NAME's script on its own and sets
# NAME_PROGRAM_OBJECT to the object, for a program with no resource script of
# its own to include it (the linker merges resource objects).
function(program_resource_object name)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}_program_res.o)
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -i ${${name}_PROGRAM_RC} -o ${object}
    DEPENDS ${${name}_PROGRAM_DEPENDS})
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  set(${name}_PROGRAM_OBJECT ${object} PARENT_SCOPE)
endfunction()
