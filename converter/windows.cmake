# Orvello's windows (Qt). Linked into the window module, never into the
# command-line executable.
add_library(orvello_windows STATIC
  windowroad.cpp
  ${PROJECT_SOURCE_DIR}/platform/QtBoxes.cpp
)
target_link_libraries(orvello_windows PUBLIC converter_core Qt6::Widgets)
