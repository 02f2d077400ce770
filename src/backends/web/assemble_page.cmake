# Writes the single-file page: page.html with the title card's picture (as base64) in place of its
# marker, and the compiled show (its WebAssembly inlined) and page.js (less its comment lines) in
# place of the scripts'. A script that could close its own <script> element early is refused
# rather than written broken.
file(READ ${PAGE} page)
file(READ ${SHOW_SCRIPT} show_script)
file(READ ${PAGE_SCRIPT} page_script)
# The page script's whole-line comments are for the readers of its source, not the page's; the
# page goes without them.
string(REGEX REPLACE "(^|\n)[ ]*//[^\n]*" "" page_script "${page_script}")
foreach(script IN ITEMS show_script page_script)
  string(FIND "${${script}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${script} holds a </script> that would end its element early")
  endif()
endforeach()
execute_process(COMMAND base64 -w0 ${POSTER} OUTPUT_VARIABLE poster_base64
  COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "@TITLE_CARD_PNG@" "${poster_base64}" page "${page}")
string(REPLACE "<!--intro-scripts-->"
  "<script>\n${show_script}</script>\n<script>\n${page_script}</script>" page "${page}")
file(WRITE ${OUTPUT} "${page}")
