# Bash completion for quadr and quadr-solve: their options, and file names of the
# kinds each place takes (problem files .pdt and .BIN in any case, .pdf and .svg
# after --pdf and --svg, .dbs after --dump-examples, any file after --checkpoint and
# --resume), folders everywhere a file goes. Installed as bash-completion's completions/quadr and completions/quadr-solve.

# Adds the folders and the files whose names end in one of the extensions (letters
# in any case) that begin with the word.
_quadr_add_files() {
    local word=$1 name lower ext
    shift
    local IFS=$'\n'
    for name in $(compgen -f -- "$word"); do
        if [[ -d $name ]]; then
            COMPREPLY+=("$name")
            continue
        fi
        lower=${name,,}
        for ext in "$@"; do
            [[ $lower == *"$ext" ]] && COMPREPLY+=("$name") && break
        done
    done
    compopt -o filenames 2>/dev/null
}

_quadr() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--help --version --" -- "$cur"))
        return
    fi
    _quadr_add_files "$cur" .pdt .bin
}

_quadr_solve() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # --name=value: bash splits the word at "=".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    COMPREPLY=()
    case $prev in
        --record | --example | --limit | -l | --threads | -t | --part | --checkpoint-every | --progress) return ;;
        --checkpoint | --resume) _quadr_add_files "$cur" ""; return ;;
        --pdf) _quadr_add_files "$cur" .pdf; return ;;
        --svg) _quadr_add_files "$cur" .svg; return ;;
        --png) _quadr_add_files "$cur" .png; return ;;
        --dump-examples) _quadr_add_files "$cur" .dbs; return ;;
    esac
    if [[ $cur == -* ]]; then
        local options="--record --example --pdt --bin --no-ignore-symmetric --limit --words --picture --json
            --count --distinct --literal --threads --pdf --svg --png --letters --dump-examples --help --version
            --progress --estimate --checkpoint --checkpoint-every --resume --part --merge
            -c -d -j -l -t -w -p -h --"
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    _quadr_add_files "$cur" .pdt .bin .poly
}

complete -F _quadr quadr
complete -F _quadr_solve quadr-solve
