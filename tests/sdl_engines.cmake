# The real back-end's engines and input, run in a virtual X display. Without a display
# the drawing tests skip themselves.
file(GLOB sdl_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sdl/*.cpp)
add_executable(sdl_engines_test ${sdl_test_sources})
target_include_directories(sdl_engines_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(sdl_engines_test PRIVATE vornic_platform_sdl GTest::gtest GTest::gtest_main)

find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME sdl_engines
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:sdl_engines_test>)
else()
  add_test(NAME sdl_engines COMMAND sdl_engines_test)
endif()
set_tests_properties(sdl_engines PROPERTIES TIMEOUT 300)

# Engine 0's renderer again on an OpenGL 2.1 context, where its shaders take GLSL 1.20.
if(XVFB_RUN)
  add_test(NAME sdl_engines_gl21
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:sdl_engines_test>
                   --gtest_filter=*Gl*)
  set_tests_properties(sdl_engines_gl21 PROPERTIES TIMEOUT 300
                       ENVIRONMENT "MESA_GL_VERSION_OVERRIDE=2.1;MESA_GLSL_VERSION_OVERRIDE=120")
endif()
