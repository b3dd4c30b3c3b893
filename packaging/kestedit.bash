# bash completion for kestedit: its options, and the equipment file to edit.

_kestedit() {
  local cur=${COMP_WORDS[COMP_CWORD]} i
  # One file, or one option that runs on its own; "--" lets a file's name begin with "-".
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- && $i -eq $((COMP_CWORD - 1)) ]] || return
  done
  if [[ $cur == -* && $COMP_CWORD -eq 1 ]]; then
    COMPREPLY=($(compgen -W "-h --help -V --version --" -- "$cur"))
    return
  fi
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[Ee][Qq][Pp]' -- "$cur"))
}
complete -F _kestedit kestedit
