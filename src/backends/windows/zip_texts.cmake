# Copies the zip's texts into OUT_DIR with Windows' line ends, each named NAME.txt.
foreach(text IN LISTS TEXTS)
  get_filename_component(name ${text} NAME_WE)
  file(READ ${text} contents)
  string(REPLACE "\r\n" "\n" contents "${contents}")
  string(REPLACE "\n" "\r\n" contents "${contents}")
  file(WRITE ${OUT_DIR}/${name}.txt "${contents}")
endforeach()
