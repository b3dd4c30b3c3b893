# How a manual page shows a path: hyphens that copy as hyphens, not as typographic ones.
function(kestedit_page_path variable path)
  string(REPLACE "-" "\\-" shown "${path}")
  set(${variable} "${shown}" PARENT_SCOPE)
endfunction()
