# Orvello's windows (Qt). Linked into the window module, never into the
# command-line executable.
add_library(orvello_windows STATIC
  windowroad.cpp
  mainform.cpp
  ushowconfig.cpp
  UAbout.cpp
)
target_link_libraries(orvello_windows PUBLIC orvello_forms converter_core platform_qt)

# Writes the windows' pictures for the README:
#   cmake --build <build> --target orvello_screenshots && <build>/converter/orvello_screenshots docs
add_executable(orvello_screenshots screenshots.cpp)
target_link_libraries(orvello_screenshots PRIVATE orvello_windows)
target_compile_definitions(orvello_screenshots PRIVATE
  ORV_SHIPPED_INI="${CMAKE_CURRENT_SOURCE_DIR}/Orvello.INI")
